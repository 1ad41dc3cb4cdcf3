#pragma once

#include "shell/Session.h"

#include <QString>

#include <memory>

class TestInfoBase;

// The session a form test works in, opened on the test's information base the way start-up opens
// one: the station record of the program folder points at the base, then the base and every
// table are opened. Null on failure, with the reason in *why.
namespace TestSession {
std::unique_ptr<Session> open(const TestInfoBase& ib, QString* why = nullptr);
} // namespace TestSession
