/*
 * Publishes the shifts again after a stored change and shows the lines that come back. An empty
 * list stays silent, and so does a session without an information base.
 */
#include "reports/forms/PublicationNotice.h"

#include "common/Clock.h"
#include "common/forms/Messages.h"
#include "reports/Publication.h"
#include "shell/Session.h"

namespace Forms {

void publishAfterChange(Session& session, QWidget* parent)
{
    if (!session.infoBase())
        return;
    const QStringList lines = Publication::publishAfterChange(*session.infoBase(), Clock::now());
    if (!lines.isEmpty())
        Messages::show(parent, Messages::Icon::Exclamation, QStringLiteral("Messaggio per l'Utente"), lines);
}

} // namespace Forms
