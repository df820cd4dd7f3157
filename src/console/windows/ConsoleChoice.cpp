/*
 * VT needs both a hidden window and VT output; otherwise GDI.
 */
#include "windows/ConsoleChoice.h"

namespace kurvalina {

ConsolePath ChooseConsolePath(const ConsoleFacts& facts) {
    return !facts.windowVisible && facts.vtOutput ? ConsolePath::Vt : ConsolePath::Gdi;
}

} // namespace kurvalina
