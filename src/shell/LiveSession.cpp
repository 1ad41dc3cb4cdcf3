/*
 * Registers the session in the information base, refreshes that registration on a timer and
 * removes it at the end. m_id ties the steps together: while it is zero nothing is registered, so
 * the timer is not started and beat() and end() write nothing.
 */
#include "shell/LiveSession.h"

#include "common/Log.h"
#include "infobase/Cursor.h"
#include "shell/Session.h"
#include "shell/StationSessions.h"

LiveSession::LiveSession(Session& session, QObject* parent)
    : QObject(parent)
    , m_session(session)
{
    if (Database* db = session.infoBase()) {
        const Cursor* m = session.table(Table::MEMORY);
        const QString station = m && !m->eof() ? m->trimmed(Field::wsname) : QString();
        if (auto id = StationSessions::registerSession(*db, station, session.gs_username); id)
            m_id = id.value();
    }
    m_timer.setInterval(StationSessions::kHeartbeatSeconds * 1000);
    connect(&m_timer, &QTimer::timeout, this, &LiveSession::beat);
    if (m_id)
        m_timer.start();
}

LiveSession::~LiveSession() { end(); }

void LiveSession::beat()
{
    if (m_id && m_session.infoBase())
        logIfFailed(StationSessions::heartbeat(*m_session.infoBase(), m_id), lcShell());
}

void LiveSession::end()
{
    m_timer.stop();
    if (m_id && m_session.infoBase())
        logIfFailed(StationSessions::unregisterSession(*m_session.infoBase(), m_id), lcShell());
    // Cleared so that the destructor, running after an explicit end(), does not unregister a
    // second time.
    m_id = 0;
}
