#include "ConsoleChoice.h"

ConsolePath ChooseConsolePath(const ConsoleFacts& facts) {
    return !facts.windowVisible && facts.vtOutput ? ConsolePath::Vt : ConsolePath::Gdi;
}

PictureForm ChooseConsolePictureForm(TerminalCaps caps, const WindowSize& size) {
    caps.kitty = false;
    return ChoosePictureForm(caps, size);
}
