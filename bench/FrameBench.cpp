// Bytes and encode time of the run's final frame in each picture form, as a table.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "RunPicture.h"
#include "picture/CellPicture.h"
#include "picture/KittyEncoder.h"
#include "picture/PictureFit.h"
#include "picture/SixelEncoder.h"
#include "screen/DeviceContext.h"

using namespace kurvalina;

namespace {

// A whole surface of the default size.
constexpr PixelRect kWhole = {0, 0, PixelSurface::kDefaultWidth, PixelSurface::kDefaultHeight};

struct Result {
    std::size_t bytes = 0;
    double medianMs = 0, worstMs = 0;
};

// Encodes `rounds` times; the frame is the last one made.
Result Measure(const std::function<void(std::string&)>& encode, int rounds) {
    std::vector<double> times;
    std::string frame;
    for (int i = 0; i < rounds; ++i) {
        frame.clear();
        const auto start = std::chrono::steady_clock::now();
        encode(frame);
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return {frame.size(), times[times.size() / 2], times.back()};
}

} // namespace

int main() {
    DeviceContext dc;
    DrawRun(dc);
    const PixelSurface& surface = dc.surface;
    constexpr int kRounds = 200;

    struct Row {
        const char* form;
        const char* target;
        Result result;
    };
    std::vector<Row> rows;

    KittyEncoder kitty;
    rows.push_back({"kitty, indexed PNG (sent)", "<= 6144 B, <= 2 ms",
                    Measure(
                        [&](std::string& out) {
                            out += "\0337\033[H";
                            kitty.Encode(surface, kWhole, out);
                            out += "\0338";
                        },
                        kRounds)});
    // The whole picture, every pixel painted: each band black, then its colours over it.
    SixelEncoder sixel;
    const auto encodeSixel = [&](const PixelSurface& picture) {
        return [&sixel, &picture](std::string& out) {
            out += "\0337\033[1;1H";
            sixel.Encode(picture, picture.Area(), out);
            out += "\0338";
        };
    };
    rows.push_back({"sixel", "", Measure(encodeSixel(surface), kRounds)});

    // The picture fitted to an 80 x 24 window of 6 x 13 pixel cells: 299 pixels a side.
    const PixelSize side = FitInto(surface.Size(), FittedArea({80, 24, 480, 312}, {6, 13}));
    PixelSurface fitted;
    FitPicture(surface, side, fitted);
    rows.push_back({"sixel, 80 x 24 (side 299)", "", Measure(encodeSixel(fitted), kRounds)});
    rows.push_back({"kitty PNG, 80 x 24", "",
                    Measure(
                        [&](std::string& out) {
                            out += "\0337\033[H";
                            kitty.Encode(fitted, fitted.Area(), out);
                            out += "\0338";
                        },
                        kRounds)});

    // Every cell, as if the screen showed none of them: the most a final frame can hold.
    for (const WindowSize size : {WindowSize{80, 24, 0, 0}, WindowSize{122, 57, 0, 0}}) {
        CellPicture cells;
        const CellPicture::Layout layout = CellPicture::LayoutFor(size, {}, surface.Size());
        const bool small = size.columns == 80;
        rows.push_back({small ? "text cells, 80 x 24" : "text cells, 122 x 57",
                        small ? "<= 8192 B" : "",
                        Measure(
                            [&](std::string& out) {
                                cells.Forget();
                                cells.Encode(surface, layout, out);
                            },
                            kRounds)});
    }

    std::printf("%-28s %8s %12s %12s   %s\n", "final frame", "bytes", "median ms", "worst ms",
                "target");
    for (const Row& row : rows) {
        std::printf("%-28s %8zu %12.3f %12.3f   %s\n", row.form, row.result.bytes,
                    row.result.medianMs, row.result.worstMs, row.target);
    }
    // The black ground's share of the sixel frame: register 0's colour and, in each band, the
    // black run painted before the colours.
    std::string frame;
    sixel.Encode(surface, surface.Area(), frame);
    std::size_t ground = std::string_view("#0;2;0;0;0").size();
    for (std::size_t band = frame.find("q\""); band != std::string::npos;
         band = frame.find('-', band + 1)) {
        std::size_t start = frame.find("#0", band + 1);
        while (frame[start + 2] == ';') { // a colour's definition, not its use
            start = frame.find("#0", start + 2);
        }
        const std::size_t end = frame.find_first_of("$-\033", start + 2);
        ground += end - start;
    }
    std::printf("sixel, 1:1: %zu B, of which the black ground %zu B (%.1f %%)\n", frame.size(),
                ground, 100.0 * static_cast<double>(ground) / static_cast<double>(frame.size()));

    // Fitting the picture to the window, as each frame for a small window does.
    const Result fit = Measure([&](std::string&) { FitPicture(surface, side, fitted); }, kRounds);
    std::printf("FitPicture to side %d: median %.3f ms, worst %.3f ms (target <= 1 ms)\n",
                side.width, fit.medianMs, fit.worstMs);

    std::printf("kitty payload: indexed PNG %zu B (before base64)\n", [&] {
        std::string out;
        kitty.Encode(surface, kWhole, out);
        return kitty.Payload().size();
    }());
    return 0;
}
