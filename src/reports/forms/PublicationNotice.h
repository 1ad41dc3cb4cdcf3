#pragma once

class QWidget;
class Session;

namespace Forms {
// After a change the form stored (a card confirmed, generated, deleted; a worker deleted or given a
// new address): the shifts published again when the global options name a folder. A failure is told
// with the exclamation icon (and was logged); what was stored stays.
void publishAfterChange(Session& session, QWidget* parent);
} // namespace Forms
