#pragma once

#include <QObject>
#include <QPointer>

class MainWindow;
class QAbstractButton;
class Session;
class QWidget;

// The session's keys, on whatever window has the focus: F1 the help at the section of the form in
// use; F2-F5 and F7-F12 act as their Alt keys
// (F2 Alt+2 ... F5 Alt+5, F7 Alt+P, F8 Alt+S, F9 Alt+I, F10 Alt+M, F11 Alt+A, F12 Alt+X), and the
// developer keys Ctrl+F5 (status report infobase.txt), Ctrl+F6 (menu bar of the application off
// and on), Ctrl+F7 (shows and clears the error record) and Ctrl+F8 (transaction level).
class KeyFilter : public QObject
{
    Q_OBJECT
public:
    explicit KeyFilter(Session& session, QObject* parent = nullptr);
    void setMainWindow(MainWindow* window) { m_window = window; }

    // The Alt key a function key acts as; 0 for any other key.
    static int altKeyFor(int functionKey);

    // Shows a number in a small window that closes at the next key press or click.
    static QWidget* showWaitWindow(const QString& text, QWidget* parent);

    // The visible, enabled button of the window whose access key is Alt+key; nullptr when none.
    static QAbstractButton* buttonFor(QWidget* window, int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void developerKey(int key, QWidget* parent);

    Session& m_session;
    QPointer<MainWindow> m_window;
};
