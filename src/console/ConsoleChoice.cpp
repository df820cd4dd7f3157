#include "ConsoleChoice.h"

#include "TerminalProfile.h"

ConsolePath ChooseConsolePath(const ConsoleFacts& facts) {
    return !facts.windowVisible && facts.vtOutput ? ConsolePath::Vt : ConsolePath::Gdi;
}

PictureForm ChooseConsolePictureForm(TerminalCaps caps, const WindowSize& size) {
    TerminalIdentity console;
    console.windowsConsole = true;
    console.reported = caps.version;
    caps.kitty = caps.kitty && ProfileOf(console).kittyGraphics;
    return ChoosePictureForm(caps, size);
}
