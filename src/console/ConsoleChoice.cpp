/*
 * Chooses VT only for an unseen window with VT output, otherwise GDI.
 */
#include "ConsoleChoice.h"

ConsolePath ChooseConsolePath(const ConsoleFacts& facts) {
    return !facts.windowVisible && facts.vtOutput ? ConsolePath::Vt : ConsolePath::Gdi;
}
