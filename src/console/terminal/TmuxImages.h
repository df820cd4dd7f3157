#ifndef KURVALINA_MULTIPLEXER_H
#define KURVALINA_MULTIPLEXER_H

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/TerminalCaps.h"

namespace kurvalina {

// tmux between the program and the terminal the user sees. It answers the queries itself: its
// attributes list sixel where it was built with it (3.4 and later), whatever the terminal it runs
// in can show. It keeps a sixel image with its pane and draws it again on every redraw, but drops
// it for good when text is written over its cells, a row it touches is erased or edited, lines
// are inserted or deleted from above it, the screen is cleared or scrolled down, or the pane's
// size changes; and it keeps at most 10 images over all panes, the oldest freed first. Where its
// client's terminal has no sixel, it shows each image as "SIXEL IMAGE" and rows of '+'.

// The format that tells what tmux's client can show: its terminal's features, and its cell size
// in pixels (tmux shows no image where that is 0).
inline constexpr const char* kTmuxClientFormat =
    "#{client_termfeatures} #{client_cell_width} #{client_cell_height}";

// Whether tmux's client shows images, from kTmuxClientFormat expanded ("clipboard,sixel 6 13").
bool ClientShowsSixel(std::string_view expanded);

// What the terminal can show: where tmux answered, sixel only where it passes images on to a
// terminal that shows them, which `askClient` (kTmuxClientFormat expanded, or nullopt when tmux
// could not be asked) tells. Called only for tmux.
TerminalCaps ThroughMultiplexer(TerminalCaps caps,
                                const std::function<std::optional<std::string>()>& askClient);

// The largest side up to `side` that tmux 3.4 and 3.5a pass on pixel for pixel, in cells
// `cellHeight` pixels high; 0 where none is. tmux encodes every image again for its client: the
// rows of cells the image covers hold `covered` pixels, which it scales to the whole sixel rows
// (six pixels) they hold, `out`, skipping input rows as it goes. With `cut` = covered - out, the
// T rows of an image of whole sixel rows all keep their place exactly where (T - 1) * cut < out
// (read in tmux's image-sixel.c, and measured: the rule predicted all of 411 images).
int SideTmuxPassesOn(int side, int cellHeight);

} // namespace kurvalina

#endif
