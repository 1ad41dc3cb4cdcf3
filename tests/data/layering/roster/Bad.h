#pragma once
// A subsystem does not reach up into the shell for its session.
#include "shell/Session.h"
#include "infobase/Cursor.h"
