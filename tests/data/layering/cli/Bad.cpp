#include "common/forms/Messages.h"
#include "roster/Workcard.h"
#include <QString>
