// Compares the SetPixel calls of the Windows build, as Wine's relay trace logged them, with what
// the plotter's own drawing routines put on a memory-only device context here.
//
// Usage: kurvalina_setpixel_check <trace file>. Exit status 0 when the number of calls and, for
// every colour, the set of pixels showing it at the end are the same; 1 when they differ; 2 when
// the trace cannot be read. The findings go to standard error: standard output takes the status
// lines the drawing routines print, and is discarded.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "RunPicture.h"
#include "screen/DeviceContext.h"

using namespace kurvalina;

namespace {

using Pixel = std::pair<int, int>;
// Colour 0x00BBGGRR -> the pixels showing it.
using Picture = std::map<std::uint32_t, std::set<Pixel>>;

constexpr std::uint32_t kUndrawn = 0xFFFFFFFFu; // no colour of 24 bits
const std::string kCall = "Call gdi32.SetPixel(";

struct Trace {
    std::uint64_t calls = 0;
    std::uint64_t rejected = 0; // unreadable calls and pixels off the 700 x 700 grid
    std::set<std::uint32_t> contexts;
    Picture picture;
};

Picture PictureOf(const PixelSurface& surface) {
    Picture picture;
    for (int y = 0; y < PixelSurface::kDefaultHeight; ++y) {
        for (int x = 0; x < PixelSurface::kDefaultWidth; ++x) {
            const std::uint8_t index = surface.IndexAt(x, y);
            if (index != PixelSurface::kUndrawn) {
                picture[surface.Palette()[index]].insert({x, y});
            }
        }
    }
    return picture;
}

// The drawing steps of the run, in its order, on a surface that stays in memory.
std::pair<Picture, std::uint64_t> DrawHere() {
    DeviceContext dc;
    DrawRun(dc);
    return {PictureOf(dc.surface), dc.surface.Writes()};
}

// A relay line reads "<thread>:Call gdi32.SetPixel(<hdc>,<x>,<y>,<colour>) ret=<address>", each
// number in hexadecimal; on a 64-bit prefix only their low 32 bits carry the argument.
bool ParseCall(const std::string& line, std::uint32_t (&args)[4]) {
    const std::size_t open = line.find(kCall);
    if (open == std::string::npos) {
        return false;
    }
    const std::size_t close = line.find(')', open);
    if (close == std::string::npos) {
        return false;
    }
    std::istringstream list(line.substr(open + kCall.size(), close - open - kCall.size()));
    std::string field;
    int count = 0;
    while (std::getline(list, field, ',')) {
        if (count == 4 || field.empty() ||
            field.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            return false;
        }
        args[count++] = static_cast<std::uint32_t>(std::stoull(field, nullptr, 16));
    }
    return count == 4;
}

bool ReadTrace(const char* path, Trace& trace) {
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    std::vector<std::uint32_t> screen(PixelSurface::kDefaultWidth * PixelSurface::kDefaultHeight,
                                      kUndrawn);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(kCall) == std::string::npos) {
            continue;
        }
        ++trace.calls;
        std::uint32_t args[4];
        if (!ParseCall(line, args)) {
            std::cerr << "unreadable call: " << line << '\n';
            ++trace.rejected;
            continue;
        }
        trace.contexts.insert(args[0]);
        const auto x = static_cast<std::int32_t>(args[1]);
        const auto y = static_cast<std::int32_t>(args[2]);
        if (x < 0 || x >= PixelSurface::kDefaultWidth || y < 0 ||
            y >= PixelSurface::kDefaultHeight) {
            std::cerr << "pixel off the grid: " << line << '\n';
            ++trace.rejected;
            continue;
        }
        screen[y * PixelSurface::kDefaultWidth + x] = args[3] & 0xFFFFFF;
    }
    for (int y = 0; y < PixelSurface::kDefaultHeight; ++y) {
        for (int x = 0; x < PixelSurface::kDefaultWidth; ++x) {
            const std::uint32_t colour = screen[y * PixelSurface::kDefaultWidth + x];
            if (colour != kUndrawn) {
                trace.picture[colour].insert({x, y});
            }
        }
    }
    return !in.bad();
}

std::string Hex(std::uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06x", colour);
    return text;
}

// Prints up to a few pixels of `from` that `other` lacks; returns how many there are.
std::size_t ReportMissing(const char* what, const std::set<Pixel>& from,
                          const std::set<Pixel>& other) {
    std::size_t missing = 0;
    for (const Pixel& pixel : from) {
        if (other.count(pixel) == 0) {
            if (++missing <= 5) {
                std::cerr << "    " << what << " (" << pixel.first << ", " << pixel.second << ")\n";
            }
        }
    }
    return missing;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <relay trace of gdi32.SetPixel>\n";
        return 2;
    }
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::cerr << "cannot discard standard output\n";
        return 2;
    }
    Trace trace;
    if (!ReadTrace(argv[1], trace)) {
        std::cerr << "cannot read " << argv[1] << '\n';
        return 2;
    }
    const auto [drawn, writes] = DrawHere();

    bool same = true;
    std::cerr << "SetPixel calls: " << trace.calls << " traced, " << writes << " drawn here\n";
    if (trace.calls != writes || trace.rejected != 0) {
        same = false;
    }
    if (trace.contexts.size() != 1) {
        std::cerr << "drawn through " << trace.contexts.size()
                  << " device contexts instead of one\n";
        same = false;
    }
    std::set<std::uint32_t> colours;
    for (const auto& entry : drawn) {
        colours.insert(entry.first);
    }
    for (const auto& entry : trace.picture) {
        colours.insert(entry.first);
    }
    static const std::set<Pixel> kNone;
    for (const std::uint32_t colour : colours) {
        const auto here = drawn.find(colour);
        const auto there = trace.picture.find(colour);
        const std::set<Pixel>& expected = here == drawn.end() ? kNone : here->second;
        const std::set<Pixel>& traced = there == trace.picture.end() ? kNone : there->second;
        std::cerr << "colour " << Hex(colour) << ": " << traced.size() << " pixels traced, "
                  << expected.size() << " drawn here\n";
        if (expected != traced) {
            same = false;
            const std::size_t lacking = ReportMissing("not traced:", expected, traced);
            const std::size_t extra = ReportMissing("traced only:", traced, expected);
            std::cerr << "  " << lacking << " pixels not traced, " << extra
                      << " traced that are not drawn here\n";
        }
    }
    std::cerr << (same ? "the trace matches the drawing\n" : "the trace differs\n");
    return same ? 0 : 1;
}
