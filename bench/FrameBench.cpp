// Bytes and encode time of the run's final frame in each picture form, as a table.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "CellPicture.h"
#include "DeviceContext.h"
#include "KittyEncoder.h"
#include "RunPicture.h"
#include "SixelEncoder.h"

namespace {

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
                            kitty.Encode(surface, PixelSurface::Bounds(), KittyEncoder::Format::Png,
                                         out);
                            out += "\0338";
                        },
                        kRounds)});
    rows.push_back({"kitty, deflated RGB", "",
                    Measure(
                        [&](std::string& out) {
                            out += "\0337\033[H";
                            kitty.Encode(surface, PixelSurface::Bounds(),
                                         KittyEncoder::Format::DeflatedRgb, out);
                            out += "\0338";
                        },
                        kRounds)});

    // The whole picture over the black ground already on screen, as at the end of a run.
    SixelEncoder sixel;
    const std::vector<int> groundShown(PixelSurface::kHeight, PixelSurface::kWidth);
    SixelEncoder::Options options;
    options.groundShown = &groundShown;
    rows.push_back({"sixel", "",
                    Measure(
                        [&](std::string& out) {
                            out += "\0337\033[1;1H";
                            sixel.Encode(surface, PixelSurface::Bounds(), options, out);
                            out += "\0338";
                        },
                        kRounds)});

    // Every cell, as if the screen showed none of them: the most a final frame can hold.
    for (const WindowSize size : {WindowSize{80, 24, 0, 0}, WindowSize{122, 57, 0, 0}}) {
        CellPicture cells;
        const CellPicture::Layout layout = CellPicture::LayoutFor(size);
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
    std::printf("kitty payload: indexed PNG %zu B", [&] {
        std::string out;
        kitty.Encode(surface, PixelSurface::Bounds(), KittyEncoder::Format::Png, out);
        return kitty.Payload().size();
    }());
    std::printf(", deflated RGB %zu B (before base64)\n", [&] {
        std::string out;
        kitty.Encode(surface, PixelSurface::Bounds(), KittyEncoder::Format::DeflatedRgb, out);
        return kitty.Payload().size();
    }());
    return 0;
}
