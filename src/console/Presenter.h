#ifndef KURVALINA_PRESENTER_H
#define KURVALINA_PRESENTER_H

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "CellPicture.h"
#include "Colours.h"
#include "KittyEncoder.h"
#include "Multiplexer.h"
#include "PictureFit.h"
#include "PixelSurface.h"
#include "SixelEncoder.h"
#include "WindowSize.h"
#include "TerminalReplies.h"
#include "TextCells.h"

// How the picture reaches the terminal.
enum class PictureForm { Kitty, Sixel, Cells };

// The picture form for a terminal, from what it answered: kitty graphics where it answered the
// kitty query, sixel where its attributes list 4, text cells otherwise. Both pixel forms need a
// known cell size to place and fit the picture; without one, text cells. A terminal that
// answered nothing, or was never asked (the program runs in the background), gets text cells:
// they need nothing but 24-bit colour and UTF-8, and the run's text goes there anyway.
PictureForm ChoosePictureForm(const TerminalCaps& caps, const WindowSize& size);

// Brings the surface to the terminal: the black ground when the screen is cleared, frames of
// what changed while drawing (paced), the whole picture at the end, and the picture again when
// the window's size changes. Pixel pictures sit at the top-left of the text area, fitted to it
// above the last row (a picture there could scroll the screen), with the cursor saved and
// restored; the cells the program's text stands in are left to the text. Sixel frames carry the
// changed cells; kitty frames the whole picture, each replacing the last; text-cell frames the
// cells that changed, below the rows the run writes its text to. A multiplexer's rules may move
// the sixel picture down, make its frames whole and few, and make its side smaller.
class Presenter {
  public:
    using Output = std::function<void(std::string_view)>;
    using SizeSource = std::function<WindowSize()>;
    // Brings the text still on its way up to date before a frame leaves cells to it.
    using TextSync = std::function<void()>;

    Presenter(PictureForm form, const TerminalCaps& caps, PixelSurface& surface,
              const TextCells& text, Output output, SizeSource size, TextSync sync = {},
              PictureRules rules = {}, ColourDepth depth = ColourDepth::Direct);

    // The screen was cleared: it shows the black ground only, and the surface is empty.
    void Cleared();
    // Pixels changed: a frame if one is due.
    void Changed();
    // The whole picture, now.
    void Finish();
    // After the drawing: the whole picture again if the window's size changed, or if text came
    // into cells a picture over the text covers.
    void Refresh();
    // The whole window was painted again (black, and the text): the whole picture goes over it,
    // as fitted to the window now, and no image the terminal kept stays.
    void Repainted();
    // What was sent may not all have arrived (the terminal drops what it has not shown yet when
    // the program is stopped): the next frame, or Refresh(), sends the whole picture.
    void Lost();

    PictureForm Form() const { return form_; }
    std::uint64_t Frames() const { return frames_; }
    std::uint64_t BytesSent() const { return bytes_; }
    const std::string& LastFrame() const { return frame_; }

  private:
    // The side of the picture the window shows now, and the size of its cells.
    int SideNow(CellSize& cell) const;
    // The picture as the window shows it now (side_ > 0): the surface, or the surface fitted to
    // the window.
    const PixelSurface& Picture();
    void SendFrame(bool whole);
    void AppendSixel(const PixelSurface& picture, PixelRect area);
    // Black over what is left on screen of a larger picture shown before the window shrank.
    void AppendStaleGround();
    void AppendKitty(const PixelSurface& picture);
    void Send();
    // Where the text-cell picture goes in the window as it is now.
    CellPicture::Layout LayoutNow() const;

    PictureForm form_;
    TerminalCaps caps_;
    PictureRules rules_;
    PixelSurface& surface_;
    const TextCells& text_;
    Output output_;
    SizeSource size_;
    TextSync sync_;
    FramePacer pacer_;
    SixelEncoder sixel_;
    KittyEncoder kitty_;
    CellPicture cells_;
    // Sized when first needed: most runs need neither, and fresh memory costs time at start.
    PixelSurface fitted_{0, 0};
    PixelSurface blank_{0, 0}; // black, for AppendStaleGround
    CellSize cell_;
    int side_ = 0;                // of the picture as last fitted
    int shownSide_ = -1;          // of the picture on screen; -1 before the first frame
    WindowSize shownSize_;        // the window's size when it was sent
    std::uint64_t shownText_ = 0; // TextCells::Version() at the last kitty frame
    CellPicture::Layout shownLayout_;
    bool deleteImages_ = false; // the next frame deletes the images left on screen first
    std::string frame_;
    std::uint64_t frames_ = 0;
    std::uint64_t bytes_ = 0;
    int drawingFrames_ = 0; // sent by Changed() since the screen was cleared
};

#endif
