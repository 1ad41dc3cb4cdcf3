// The archive forms as the rest of the program opens them.
#include "archives/forms/ArchiveForms.h"
#include "archives/forms/EmployeeFinder.h"
#include "archives/forms/EmployeeForm.h"
#include "archives/forms/GlobalOptionsForm.h"
#include "archives/forms/HolidaysForm.h"
#include "shell/Session.h"

namespace Forms {

// The form lives on the stack and exec() returns only once it is closed, so parent and session
// must outlast the call.
void runHolidays(Session& session, QWidget* parent)
{
    HolidaysForm form(session, parent);
    form.exec();
}

void runGlobalOptions(Session& session, QWidget* parent)
{
    GlobalOptionsForm form(session, parent);
    form.exec();
}

void runEmployees(Session& session, QWidget* parent)
{
    EmployeeForm form(session, parent);
    form.exec();
}

// The result comes from answer() and not from the code exec() returns; it is read while the finder
// still exists.
Answer runEmployeeFinder(Session& session, QWidget* parent, FinderSearch::SeekMode seekMode, const QString& text)
{
    EmployeeFinder finder(session, seekMode, text, parent);
    finder.exec();
    return finder.answer();
}

} // namespace Forms
