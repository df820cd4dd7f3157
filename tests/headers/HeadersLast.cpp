// The standard headers first, then the public ones; the names used as in HeadersFirst.cpp.
#include <stdlib.h>
#include <cstdlib>
#include <string>

#include <kurvalina/ConsoleWindow.h>
#include <kurvalina/MyCodeTools.h>

#include "UsesTheNames.h"
