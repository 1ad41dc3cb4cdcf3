#include "shell/forms/Messages.h"
#include "roster/Workcard.h"
#include <QString>
