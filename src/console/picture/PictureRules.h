#ifndef KURVALINA_PICTURE_RULES_H
#define KURVALINA_PICTURE_RULES_H

#include <chrono>

namespace kurvalina {

// What a picture drawn with text is made of: braille, or block characters where the fonts have no
// braille (the Linux console). Half blocks (▀ ▄) hold two pixels a cell, one over the other;
// the full block (█) alone one pixel in two cells side by side.
enum class CellGlyphs { Braille, HalfBlocks, FullBlocks };

// How pictures go to the terminal. The defaults: the picture at the top-left, text cells left out,
// changed cells about 30 times a second.
struct PictureRules {
    int topRow = 0;                              // the picture's first row of cells
    bool wholeFrames = false;                    // every frame the whole picture
    std::chrono::milliseconds frameInterval{33}; // between frames while drawing
    int drawingFrames = -1;                      // at most that many while drawing; -1 any
    bool groundFrame = true;                     // the black ground sent when cleared
    bool resizeDropsPicture = false; // any change of the window size takes the picture away
    bool tmuxSide = false;           // the height as SideTmuxPassesOn gives it
    bool kittyUnderText = false;     // the kitty picture under the text once the program is done
    CellGlyphs cellGlyphs = CellGlyphs::Braille; // what a picture in text cells is drawn with
};

} // namespace kurvalina

#endif
