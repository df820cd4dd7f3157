#ifndef KURVALINA_TERMINAL_VIEW_H
#define KURVALINA_TERMINAL_VIEW_H

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "picture/PictureCanvas.h"
#include "picture/PictureRules.h"
#include "screen/WindowSize.h"
#include "terminal/ConsoleFont.h"
#include "terminal/TerminalCaps.h"
#include "terminal/TerminalProfile.h"

namespace kurvalina {

// What the program goes by for the terminal it runs on: what the terminal answered, as far as it
// holds through what sits between, what its row of the profile says, and the picture form and
// rules that follow from both. Made in one place, the same on every system.
struct TerminalView {
    TerminalIdentity identity;
    TerminalProfile profile;
    TerminalCaps caps;
    PictureForm form = PictureForm::Cells;
    PictureRules rules;
};

// What the host can tell beyond the terminal's answers; nullopt or empty where it cannot.
struct HostAnswers {
    // tmux's client, with kTmuxClientFormat expanded: whether it shows sixel.
    std::function<std::optional<std::string>()> multiplexerClient;
    // The characters of the console's loaded font.
    std::function<std::vector<FontMapEntry>()> fontMap;
};

// The view of the terminal with this identity that answered so, with the window at `size`. The
// host is asked only where the profile needs it: tmux's client under tmux, the font where the
// picture is drawn in blocks.
TerminalView ViewOf(TerminalIdentity identity, const TerminalCaps& answered, const WindowSize& size,
                    const HostAnswers& host);

// The picture form for a terminal, from what it answered: kitty graphics where it answered the
// kitty query, sixel where its attributes list 4, text cells otherwise. Both pixel forms need a
// known cell size to place and fit the picture; without one, text cells. A terminal that
// answered nothing, or was never asked (the program runs in the background), gets text cells:
// they need nothing but colour and UTF-8, and the run's text goes there anyway.
PictureForm ChoosePictureForm(const TerminalCaps& caps, const WindowSize& size);

} // namespace kurvalina

#endif
