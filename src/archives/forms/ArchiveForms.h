#pragma once

#include "archives/FinderSearch.h"
#include "common/Answer.h"

#include <QString>

class QWidget;
class Session;

// The archive forms as the rest of the program opens them.
namespace Forms {
void runHolidays(Session& session, QWidget* parent); // usm_lmh
void runGlobalOptions(Session& session, QWidget* parent); // gsets
void runEmployees(Session& session, QWidget* parent); // ucm_employee
Answer runEmployeeFinder(Session& session,
    QWidget* parent,
    FinderSearch::SeekMode seekMode,
    const QString& text); // fis_employee
} // namespace Forms
