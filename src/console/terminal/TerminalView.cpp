#include "terminal/TerminalView.h"

#include "picture/PictureFit.h"
#include "terminal/TmuxImages.h"

namespace kurvalina {

PictureForm ChoosePictureForm(const TerminalCaps& caps, const WindowSize& size) {
    const bool placeable = CellSizeOf(caps, size).Known();
    if (caps.kitty && placeable) {
        return PictureForm::Kitty;
    }
    if (caps.sixel && placeable) {
        return PictureForm::Sixel;
    }
    return PictureForm::Cells;
}

TerminalView ViewOf(TerminalIdentity identity, const TerminalCaps& answered, const WindowSize& size,
                    const HostAnswers& host) {
    TerminalView view;
    identity.reported = ReadReported(answered.version);
    view.identity = identity;
    view.profile = ProfileOf(identity);
    TerminalCaps& caps = view.caps;
    caps = answered;
    caps.kitty = caps.kitty && view.profile.kittyGraphics;
    if (view.profile.multiplexer == Multiplexer::Tmux) {
        caps = ThroughMultiplexer(caps, host.multiplexerClient);
    }
    // Which blocks the console's font shows only the device can tell: over ssh from a console,
    // say, it cannot, and the full block, in nearly every console font, is drawn.
    if (view.profile.blockCells) {
        caps.halfBlocks = FontShowsHalfBlocks(host.fontMap());
    }
    // The cell's size as it is now: a text area in pixels holds as many cells as the window has
    // now, not after the window's size changed.
    const CellSize cell = CellSizeOf(caps, size);
    if (cell.Known()) {
        caps.cellWidth = cell.width;
        caps.cellHeight = cell.height;
    }
    view.form = ChoosePictureForm(caps, size);
    // Text cells are text: tmux keeps them as any other.
    if (caps.sixel) {
        view.rules = view.profile.sixelRules;
    }
    view.rules.kittyUnderText = view.profile.kittyUnderText;
    if (view.profile.blockCells) {
        view.rules.cellGlyphs = caps.halfBlocks ? CellGlyphs::HalfBlocks : CellGlyphs::FullBlocks;
    }
    return view;
}

} // namespace kurvalina
