#ifndef KURVALINA_WINDOW_REPAINT_H
#define KURVALINA_WINDOW_REPAINT_H

#include <string>

#include "screen/TextCells.h"
#include "terminal/Colours.h"

namespace kurvalina {

// The whole window painted again, whatever the terminal made of it on its own when its size
// changed (rewrapped rows, rows scrolled out, pixels of an old picture left standing): the screen
// and its scrollback erased, every cell of the window black, the program's text back in
// the cells it stands in (cut at the window's edges), and the cursor back where the text left it.
// Where erasing leaves the current background (`eraseKeepsBackground`), the erase in black is all
// the black: a row then ends with its text, and a terminal that rewraps rows when the window
// narrows leaves it alone. Elsewhere the black is written: a cell without text gets a blank in
// black on black, which no one can take for text. The picture goes over this afterwards; the
// text's colours stay set.
// `rowsBelow`: the rows of the screen painted before that are below the window's bottom now (the
// window got shorter). xterm keeps the pixels of an image there, out of reach of an erase, and
// brings them back into view as soon as output scrolls the screen: the screen is scrolled up that
// far first, so that the erase reaches them, and what scrolls off the top goes with the
// scrollback.
std::string RepaintWindow(const TextCells& text, ColourDepth depth, bool eraseKeepsBackground,
                          int rowsBelow);

// Before the window is given back `columns` wide: on each of its `rows` the cells from that
// column on erased in the terminal's own colours, the cursor and the colours kept. VTE counts a
// row erased in black as long as the window and rewraps it onto two rows when the window
// narrows, which tears the screen into stripes; a row that ends at the new edge is cut there.
std::string ClearPastColumn(int columns, int rows);

} // namespace kurvalina

#endif
