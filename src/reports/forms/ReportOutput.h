#pragma once

#include "reports/Report.h"

#include <functional>

class QWidget;

// Where a laid-out report goes from a form: the on-screen preview, or a printer chosen in the
// printer dialog. Tests set a recorder to receive the report instead of opening dialogs.
namespace ReportOutput {
enum class Target { Preview, Printer };

// False when the user cancels the printer dialog or printing fails (the failure is shown).
bool show(const Report& report, Target target, QWidget* parent, const QString& vrelease = {});

using Recorder = std::function<void(const Report&, Target)>;
void setRecorder(Recorder recorder);
} // namespace ReportOutput
