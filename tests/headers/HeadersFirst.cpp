// The public headers before the standard ones (MyCodeTools.h as late as its clear() allows), and
// the Win32 and runtime names used as a program written for Windows uses them.
#include <kurvalina/ConsoleWindow.h>

#include <stdlib.h>
#include <cstdlib>
#include <string>

#include <kurvalina/MyCodeTools.h>

#include "UsesTheNames.h"
