// A subsystem's form opens the shell's forms only through the main window.
#include "shell/forms/Menus.h"
