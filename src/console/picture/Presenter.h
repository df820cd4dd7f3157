#ifndef KURVALINA_PRESENTER_H
#define KURVALINA_PRESENTER_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "picture/PictureCanvas.h"
#include "picture/PictureFit.h"
#include "picture/PictureRules.h"
#include "picture/PixelSurface.h"
#include "screen/TextCells.h"
#include "screen/WindowSize.h"
#include "terminal/Colours.h"
#include "terminal/TerminalCaps.h"

namespace kurvalina {

// Brings the surface to the terminal: the black ground when the screen is cleared, frames of
// what changed while drawing (paced), the whole picture at the end, and the picture again when
// the window's size changes. Pixel pictures sit at the top-left of the text area, fitted to it
// above the last row (a picture there could scroll the screen), with the cursor saved and
// restored; the cells the program's text stands in are left to the text. Sixel frames carry the
// changed cells; kitty frames the whole picture, each replacing the last; text-cell frames the
// cells that changed, below the rows the run writes its text to. A multiplexer's rules may move
// the sixel picture down, make its frames whole and few, and make it smaller.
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
    // Pixels changed: a frame if one is due, or at once when `now` and the rules allow more
    // frames while drawing.
    void Changed(bool now = false);
    // The program pauses its drawing (it sleeps, or waits for a key): what changed since the
    // last frame goes out now, whether a frame is due or not.
    void Settle();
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
    // The program is done with the screen: the picture goes under the text where the form and
    // the rules allow it, so that what is written after the run shows over it.
    void PutUnderText();

    PictureForm Form() const { return form_; }
    std::uint64_t Frames() const { return frames_; }
    std::uint64_t BytesSent() const { return bytes_; }
    const std::string& LastFrame() const { return frame_; }

  private:
    // The window now, and the size of the picture fitted to it.
    PictureRoom RoomNow() const;
    void SendFrame(bool whole);
    void Send();

    PictureForm form_;
    TerminalCaps caps_;
    PictureRules rules_;
    PixelSurface& surface_;
    Output output_;
    SizeSource size_;
    TextSync sync_;
    FramePacer pacer_;
    std::unique_ptr<PictureCanvas> canvas_;
    // Sized when first needed: most runs need none, and fresh memory costs time at start.
    PixelSurface fitted_{0, 0};
    std::string frame_;
    std::uint64_t frames_ = 0;
    std::uint64_t bytes_ = 0;
    int drawingFrames_ = 0; // sent by Changed() since the screen was cleared
    // Reading the clock costs more than storing a pixel (several times more in a virtual
    // machine). While the changes come fast, Changed() reads it once in up to
    // kMaxChangesPerClockRead changes, a frame coming a few microseconds late for it; when they
    // come slowly (an animation, a pause), at every change, so that none is held back.
    static constexpr int kMaxChangesPerClockRead = 256;
    int changesPerClockRead_ = 1;
    int changesUntilClock_ = 1;
    FramePacer::Clock::time_point clockRead_{};
};

} // namespace kurvalina

#endif
