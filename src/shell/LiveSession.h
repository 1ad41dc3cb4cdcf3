#pragma once

#include <QObject>
#include <QTimer>

class Session;

// This station's row in the register of live sessions, for as long as the object lives: registered
// at construction, its heartbeat refreshed on a timer, removed by end() or the destructor. A failed
// write is not fatal: a row left behind stops counting once its heartbeat is old.
class LiveSession : public QObject
{
    Q_OBJECT
public:
    explicit LiveSession(Session& session, QObject* parent = nullptr);
    ~LiveSession() override;
    qint64 id() const { return m_id; }
    void beat();
    void end();

private:
    Session& m_session;
    QTimer m_timer;
    qint64 m_id = 0;
};
