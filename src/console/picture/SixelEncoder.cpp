#include "picture/SixelEncoder.h"

#include <algorithm>
#include <cstring>

#include "terminal/EscapeSequences.h"

namespace kurvalina {

namespace {

// n copies of a sixel character, run-length coded where that is shorter.
void AppendRun(std::string& out, char sixel, int n) {
    if (n > 3) {
        out.push_back('!');
        AppendNumber(out, n);
        out.push_back(sixel);
    } else {
        out.append(static_cast<std::size_t>(n), sixel);
    }
}

constexpr int kBlock = 32;

// kBlock pixels from `pixels` on are all undrawn.
bool Undrawn(const std::uint8_t* pixels) {
    std::uint64_t any = 0;
    for (int i = 0; i < kBlock; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, pixels + i, 8);
        any |= word;
    }
    return any == 0;
}

int Percent(std::uint32_t component) {
    return static_cast<int>((component * 100 + 127) / 255);
}

} // namespace

void SixelEncoder::Encode(const PixelSurface& surface, PixelRect area, std::string& out) {
    area = area.Intersect(surface.Area());
    if (area.Empty()) {
        return;
    }
    const int width = area.Width();
    const std::vector<std::uint32_t>& palette = surface.Palette();
    // A column holds each colour at most once: as many passes as there are colours.
    passes_.assign(palette.size() * static_cast<std::size_t>(width), {});

    out += kSixelStart;
    out += "1;1;";
    AppendNumber(out, width);
    out += ';';
    AppendNumber(out, area.Height());

    for (std::size_t i = 0; i < palette.size(); ++i) {
        out += '#';
        AppendNumber(out, static_cast<int>(i));
        out += ";2;";
        AppendNumber(out, Percent(palette[i] & 0xff));
        out += ';';
        AppendNumber(out, Percent((palette[i] >> 8) & 0xff));
        out += ';';
        AppendNumber(out, Percent((palette[i] >> 16) & 0xff));
    }

    for (int top = area.y0; top < area.y1; top += 6) {
        if (top > area.y0) {
            out += '-';
        }
        // The band's rows inside the area: the last band may have fewer than six, and painting
        // below the area would reach into the text under the picture.
        const int rows = std::min(6, area.y1 - top);
        out += "#0";
        AppendRun(out, static_cast<char>('?' + (1 << rows) - 1), width);

        int passes = 0, end = 0;
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* row = surface.Row(top + r);
            const std::uint8_t bit = static_cast<std::uint8_t>(1u << r);
            // Most of the picture is undrawn: blocks of it with nothing drawn are stepped over.
            for (int x = area.x0; x < area.x1;) {
                const int stop = std::min(x + kBlock, area.x1);
                if (stop - x == kBlock && Undrawn(row + x)) {
                    x = stop;
                    continue;
                }
                for (; x < stop; ++x) {
                    const std::uint8_t colour = row[x];
                    if (colour == PixelSurface::kUndrawn) {
                        continue;
                    }
                    const int column = x - area.x0;
                    passes = std::max(passes, Join(column, width, {colour, bit}) + 1);
                    end = std::max(end, column + 1);
                }
            }
        }

        // The colours over the black, each pass from the left edge, changing colour on the way:
        // a second pass only where colours share a column.
        for (int pass = 0; pass < passes; ++pass) {
            Paint* paints = &passes_[static_cast<std::size_t>(pass) * width];
            out += '$';
            int current = -1;
            for (int x = 0; x < end;) {
                int next = x + 1;
                while (next < end && paints[next] == paints[x]) {
                    ++next;
                }
                if (paints[x].bits != 0 && paints[x].colour != current) {
                    out += '#';
                    AppendNumber(out, paints[x].colour);
                    current = paints[x].colour;
                }
                AppendRun(out, static_cast<char>('?' + paints[x].bits), next - x);
                x = next;
            }
            std::fill(paints, paints + end, Paint{});
        }
    }
    out += kStringEnd;
}

int SixelEncoder::Join(int column, int width, Paint pixel) {
    // The first pass that paints the pixel's colour in this column, or nothing there yet.
    for (int pass = 0;; ++pass) {
        Paint& paint = passes_[static_cast<std::size_t>(pass) * width + column];
        if (paint.bits == 0 || paint.colour == pixel.colour) {
            paint = {pixel.colour, static_cast<std::uint8_t>(paint.bits | pixel.bits)};
            return pass;
        }
    }
}

} // namespace kurvalina
