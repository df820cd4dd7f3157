#ifndef KURVALINA_CONSOLE_CHOICE_H
#define KURVALINA_CONSOLE_CHOICE_H

namespace kurvalina {

// How a Windows console window shows the picture.
enum class ConsolePath {
    Gdi, // the Win32 calls, into the console window
    Vt,  // a terminal picture through the console's VT output
};

// What the program can tell about its console.
struct ConsoleFacts {
    bool windowVisible = false; // the console window is on screen
    // Standard output is the console and accepts VT processing: whatever hosts the console reads
    // the program's output as a VT stream.
    bool vtOutput = false;
};

// A window on screen gets GDI, as always. A pseudo console (Windows Terminal, VS Code, OpenSSH)
// keeps its window hidden, so GDI reaches no one there: when the program's own output goes
// through the console as VT, the picture goes that way too. A hidden window with standard output
// elsewhere leaves nothing to go by, so it keeps the Win32 calls.
ConsolePath ChooseConsolePath(const ConsoleFacts& facts);

} // namespace kurvalina

#endif
