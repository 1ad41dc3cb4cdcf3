#pragma once

#include <QDialog>

class QLabel;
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

private:
    QLabel* m_heading;
    QLabel* m_message;
    QTimer* m_timer;
    int m_counter = 0;
};
