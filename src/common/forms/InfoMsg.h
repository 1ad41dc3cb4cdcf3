#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QTimer;

// "infomsg": the progress message shown, above every window, while a long operation runs. It never
// closes by itself; the caller closes it (or lets the scoped helper do it).
class InfoMsg : public QDialog
{
    Q_OBJECT
public:
    InfoMsg(const QString& message, const QString& vrelease, QWidget* parent = nullptr);

    QString heading() const;
    QString message() const;
    int counter() const { return m_counter; }
    void tick(); // one animation step; the timer calls it every 200 ms
    // "Tabelle completate: 2 di 6" under the message; hidden until the first call.
    void setProgress(int done, int total);
    QString progress() const;
    // Any text in the progress line, for work that counts otherwise than in tables.
    void setProgressText(const QString& text);
    // A button under the message, for a work that can be stopped; the caller connects it.
    QPushButton* addButton(const QString& text);

    // Runs `work` on a thread of its own and returns when it is done. Meanwhile this thread keeps
    // painting a progress message with `message`, modal so that nothing else can be started, and
    // `work` may call the function it is given, from its own thread, with tables done / to do.
    // `work` must not touch the caller's connections: Qt's connections belong to their thread.
    using Progress = std::function<void(int done, int total)>;
    static void runInBackground(const QString& message,
        const QString& vrelease,
        QWidget* parent,
        const std::function<void(const Progress&)>& work);

    // Shows a progress message for the lifetime of the object, painting it at once.
    class Scoped
    {
    public:
        Scoped(const QString& message, const QString& vrelease, QWidget* parent = nullptr);
        ~Scoped();
        InfoMsg* window() const { return m_msg; }

    private:
        InfoMsg* m_msg;
    };

protected:
    // Esc does not take the message away while its work runs: only the caller closes it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_heading;
    QLabel* m_message;
    QLabel* m_progress;
    QVBoxLayout* m_inner = nullptr;
    QTimer* m_timer;
    int m_counter = 0;
};
