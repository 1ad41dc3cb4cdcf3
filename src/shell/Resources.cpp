/*
 * Registers the embedded resources once, however often the function is called.
 */
#include "shell/Resources.h"

#include <QtGlobal>

static void initOnce() { Q_INIT_RESOURCE(brivo); }

void initBrivoResources()
{
    static const bool done = (initOnce(), true);
    Q_UNUSED(done);
}
