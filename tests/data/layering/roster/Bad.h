#pragma once
// A subsystem does not reach up into the shell for its session, nor the cards into the reports.
#include "shell/Session.h"
#include "infobase/Cursor.h"
#include "reports/YearLedger.h"
