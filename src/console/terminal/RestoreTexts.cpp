#include "terminal/RestoreTexts.h"

#include "terminal/EscapeSequences.h"

namespace kurvalina {

namespace {

// While pictures are drawn, one may be cut off by a signal: its string ends first, so the rest is
// read as commands. Then the terminal's own colours, and wrapping at the right edge, which a
// repaint of the window cut off that way leaves off.
constexpr std::string_view kLooksBack = kJoined<kStringEnd, kColoursReset, kWrapOn>;

// Appends `part` when the whole of it fits in what is left of `room`.
void AppendWhole(std::string& text, std::string_view part, std::size_t room) {
    if (part.size() <= room - text.size()) {
        text += part;
    }
}

// The start of `title` that fits in `room` bytes, ending between UTF-8 characters.
std::string_view TitleWithin(std::string_view title, std::size_t room) {
    if (title.size() <= room) {
        return title;
    }
    std::size_t end = room;
    while (end > 0 && (static_cast<unsigned char>(title[end]) & 0xc0) == 0x80) {
        --end; // a continuation byte: the character started before
    }
    return title.substr(0, end);
}

} // namespace

void TerminalChanges::NoteColoursSet(std::string_view sequence) {
    coloursSet = true;
    colours = sequence;
}

void TerminalChanges::NoteWindowChanged(std::string_view request, std::string_view giveBack) {
    if (!windowChanged) {
        windowGiveBack = giveBack;
    }
    windowChanged = true;
    windowRequest = request;
}

void TerminalChanges::NoteRestored() {
    cursorHidden = titlePushed = coloursSet = windowChanged = false;
}

std::string RestoreText(const TerminalChanges& changes, std::size_t room) {
    std::string text;
    if (changes.cursorHidden || changes.coloursSet) {
        AppendWhole(text, kLooksBack, room);
    }
    if (changes.cursorHidden) {
        AppendWhole(text, kCursorShown, room);
    }
    if (changes.titlePushed) {
        AppendWhole(text, kTitlePopped, room); // back to the title we found
    }
    if (changes.windowChanged) {
        if (changes.windowCut.size() + changes.windowGiveBack.size() <= room - text.size()) {
            text += changes.windowCut;
        }
        AppendWhole(text, changes.windowGiveBack, room);
    }
    return text;
}

std::string ResumeText(const TerminalChanges& changes, std::size_t room) {
    // Everything but the title first: the title takes what room they leave.
    std::string rest;
    if (changes.titlePushed) {
        AppendWhole(rest, kTitlePushed, room);
    }
    const std::size_t titleAt = rest.size();
    if (changes.coloursSet) {
        AppendWhole(rest, changes.colours, room);
    }
    if (changes.cursorHidden) {
        AppendWhole(rest, kCursorHidden, room);
    }
    if (changes.windowChanged) {
        AppendWhole(rest, changes.windowRequest, room);
    }
    const std::size_t framing = kTitleStart.size() + kStringEnd.size();
    if (!changes.titlePushed || changes.title.empty() || rest.size() + framing >= room) {
        return rest;
    }
    const std::string_view title = TitleWithin(changes.title, room - rest.size() - framing);
    if (title.empty()) {
        return rest;
    }
    std::string titled(kTitleStart);
    titled.append(title).append(kStringEnd);
    return rest.insert(titleAt, titled);
}

} // namespace kurvalina
