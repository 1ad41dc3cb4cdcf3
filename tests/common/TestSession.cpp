/*
 * Runs start-up as a chain that stops at the first failing step: station record, ibpath stored and
 * committed, info path, base, tables. A failure destroys the half-opened session and returns null,
 * with message and cause joined in why.
 */
#include "common/TestSession.h"

#include "common/TestInfoBase.h"

namespace TestSession {

std::unique_ptr<Session> open(const TestInfoBase& ib, QString* why)
{
    auto failed = [why](const Error& e) -> std::unique_ptr<Session> {
        if (why)
            *why = e.message + QLatin1Char(' ') + e.cause;
        return nullptr;
    };
    auto s = std::make_unique<Session>(ib.programFolder());
    if (auto r = s->openStation(); !r)
        return failed(r.error());
    s->memory().setValue(QStringLiteral("ibpath"), ib.ibpath());
    if (auto r = s->memory().commit(); !r)
        return failed(r.error());
    s->computeInfoPath();
    if (auto r = s->openInfoBase(); !r)
        return failed(r.error());
    if (auto r = s->openAllTables(); !r)
        return failed(r.error());
    return s;
}

} // namespace TestSession
