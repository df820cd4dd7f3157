#ifndef KURVALINA_RESTORE_TEXTS_H
#define KURVALINA_RESTORE_TEXTS_H

#include <cstddef>
#include <string>
#include <string_view>

namespace kurvalina {

// What the program changed on the terminal, a POSIX terminal or a Windows console alike: undone
// when it gives the terminal back, done again when it takes it again after a stop.
struct TerminalChanges {
    bool cursorHidden = false;
    bool titlePushed = false;
    bool coloursSet = false;
    bool windowChanged = false;
    std::string title;   // the text of the title set
    std::string colours; // the sequence that set them
    std::string windowRequest, windowGiveBack;
    std::string windowCut; // sent before the give-back, only where both fit

    void NoteCursorHidden(bool hidden) { cursorHidden = hidden; }
    void NoteTitlePushed() { titlePushed = true; }
    void NoteTitle(std::string_view text) { title = text; }
    void NoteColoursSet(std::string_view sequence);
    // The window was asked to change with `request`; `giveBack` asks for it as it was found. The
    // first size found is the one given back.
    void NoteWindowChanged(std::string_view request, std::string_view giveBack);
    // The user gave the window a size of their own: it is neither asked back nor asked again.
    void NoteWindowTakenByUser() { windowChanged = false; }
    void NoteWindowCut(std::string_view cut) { windowCut = cut; }
    // Everything was put back: nothing is left to undo, nor to do again after a stop.
    void NoteRestored();
};

// The bytes that give the terminal back as found, in at most `room` bytes. A part that does not
// fit is left out whole: a sequence cut in two would leave the terminal reading the rest as part
// of it.
std::string RestoreText(const TerminalChanges& changes, std::size_t room);
// The bytes that take it again, in at most `room` bytes: the title is shortened, between
// characters, to what the rest leaves room for, and any other part that does not fit is left
// out whole.
std::string ResumeText(const TerminalChanges& changes, std::size_t room);

} // namespace kurvalina

#endif
