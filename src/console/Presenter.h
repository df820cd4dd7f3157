#ifndef KURVALINA_PRESENTER_H
#define KURVALINA_PRESENTER_H

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "CellPicture.h"
#include "KittyEncoder.h"
#include "PictureFit.h"
#include "PixelSurface.h"
#include "SixelEncoder.h"
#include "Terminal.h"
#include "TerminalReplies.h"

// How the picture reaches the terminal.
enum class PictureForm { Kitty, Sixel, Cells };

// The picture form for a terminal, from what it answered: kitty graphics where it answered the
// kitty query, sixel where its attributes list 4, text cells otherwise. Both pixel forms need a
// known cell size to place and clip the picture; without one, text cells. A terminal that
// answered nothing, or was never asked (the program runs in the background), gets text cells:
// they need nothing but 24-bit colour and UTF-8, and the run's text goes there anyway.
PictureForm ChoosePictureForm(const TerminalCaps& caps, const WindowSize& size);

// Brings the surface to the terminal: the black ground when the screen is cleared, frames of
// what changed while drawing (paced), and the whole picture at the end. Pixel frames are placed
// at the top-left of the text area with the cursor saved and restored, and clipped so that they
// never reach the last text row, where a picture would scroll the screen. Sixel frames carry the
// changed area; kitty frames the whole picture, each replacing the last; text-cell frames the
// cells that changed, below the rows the run writes its text to.
class Presenter {
  public:
    using Output = std::function<void(std::string_view)>;
    using SizeSource = std::function<WindowSize()>;

    Presenter(PictureForm form, const TerminalCaps& caps, PixelSurface& surface, Output output,
              SizeSource size);

    // The screen was cleared: it shows the black ground only, and the surface is empty.
    void Cleared();
    // Pixels changed: a frame if one is due.
    void Changed();
    // The whole picture, now.
    void Finish();

    std::uint64_t Frames() const { return frames_; }
    std::uint64_t BytesSent() const { return bytes_; }
    const std::string& LastFrame() const { return frame_; }

  private:
    // The part of the surface the window can show without scrolling.
    PixelRect Visible(CellSize cell) const;
    void SendFrame(bool whole);
    void SendSixelFrame(bool whole);
    void SendKittyFrame(bool whole);
    // The whole visible picture as one kitty image at the top-left cell, appended to frame_.
    void AppendKittyImage();
    void Send();

    PictureForm form_;
    TerminalCaps caps_;
    PixelSurface& surface_;
    Output output_;
    SizeSource size_;
    FramePacer pacer_;
    SixelEncoder sixel_;
    KittyEncoder kitty_;
    CellPicture cells_;
    // Per surface row, how far from the left the black ground is on screen.
    std::vector<int> groundShown_;
    std::string frame_;
    std::uint64_t frames_ = 0;
    std::uint64_t bytes_ = 0;
};

#endif
