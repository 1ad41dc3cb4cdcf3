#pragma once

#include "common/forms/DecisionDialog.h"
#include "common/forms/Messages.h"
#include "shell/Session.h"
#include "shell/Setup.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

// A real SQLite information base made as brivo-cli init makes it, and a session opened on it the
// way start-up opens one; messages are recorded instead of shown.
struct ArchiveFixture
{
    QTemporaryDir home;
    std::unique_ptr<Session> session;
    QList<Messages::Shown> shown;

    bool open()
    {
        InitOptions o;
        o.ibpath = home.filePath(QStringLiteral("ib"));
        o.adminPassword = QStringLiteral("SEGRETA");
        if (auto r = Setup::initInfoBase(home.path(), o); !r) {
            qWarning() << r.message() << r.error().cause;
            return false;
        }
        session = std::make_unique<Session>(home.path());
        for (auto step : { &Session::openStation, &Session::openInfoBase, &Session::openAllTables }) {
            if (auto r = (session.get()->*step)(); !r) {
                qWarning() << r.message() << r.error().cause;
                return false;
            }
        }
        Messages::setRecorder([this](const Messages::Shown& s) { shown << s; });
        DecisionDialog::clearTestState();
        return true;
    }

    ~ArchiveFixture()
    {
        Messages::setRecorder({});
        DecisionDialog::clearTestState();
    }

    Database& db() const { return *session->infoBase(); }
    Cursor& table(const char* name) const { return *session->table(QString::fromLatin1(name)); }

    // The texts of the messages shown since the last call, first line of each.
    QStringList takeMessages()
    {
        QStringList out;
        for (const Messages::Shown& s : std::as_const(shown))
            out << s.lines.value(0);
        shown.clear();
        return out;
    }

    // Stores a worker directly, as another station would have.
    qint64 storeWorker(qint64 code, const QString& surname, const QString& name)
    {
        Record r(&Schema::employee());
        r.setValue(QStringLiteral("codice"), code);
        r.setValue(QStringLiteral("tcognome"), surname);
        r.setValue(QStringLiteral("tnome"), name);
        auto id = db().insert(r);
        return id ? id.value() : 0;
    }
};

// Writes a picture of the widget into BRIVO_LOOK_DIR when that is set, to look at by eye.
inline void lookAt(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("BRIVO_LOOK_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

template <typename T> T* child(QWidget& parent, const char* name)
{
    T* w = parent.findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qWarning() << "no widget" << name;
    return w;
}
