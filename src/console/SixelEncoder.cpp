#include "SixelEncoder.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

namespace {

void AppendNumber(std::string& out, int value) {
    char text[12];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    out.append(text, end);
}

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
    // A band's worth of sixels for each colour in use, not for every possible one: clearing
    // and first touching 256 rows of them cost more than the encoding.
    bands_.assign(palette.size() * static_cast<std::size_t>(width), 0);
    first_.fill(INT_MAX);
    last_.fill(-1);

    // P2=1: what the terminal would fill the raster area with is never seen, as every pixel is
    // painted.
    out += "\033P0;1;0q\"1;1;";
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

    std::vector<int> used;
    for (int top = area.y0; top < area.y1; top += 6) {
        if (top > area.y0) {
            out += '-';
        }
        // The band's rows inside the area: the last band may have fewer than six, and painting
        // below the area would reach into the text under the picture.
        const int rows = std::min(6, area.y1 - top);
        out += "#0";
        AppendRun(out, static_cast<char>('?' + (1 << rows) - 1), width);

        used.clear();
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* row = surface.Row(top + r);
            const std::uint8_t bit = static_cast<std::uint8_t>(1u << r);
            // Most of the picture is undrawn: step over it eight pixels at a time.
            for (int x = area.x0; x < area.x1; ++x) {
                if (x + 8 <= area.x1) {
                    std::uint64_t word;
                    std::memcpy(&word, row + x, 8);
                    if (word == 0) {
                        x += 7;
                        continue;
                    }
                }
                const int colour = row[x];
                if (colour == PixelSurface::kUndrawn) {
                    continue;
                }
                if (last_[colour] < 0) {
                    used.push_back(colour);
                }
                first_[colour] = std::min(first_[colour], x - area.x0);
                last_[colour] = std::max(last_[colour], x - area.x0);
                bands_[static_cast<std::size_t>(colour) * width + (x - area.x0)] |= bit;
            }
        }
        std::sort(used.begin(), used.end());
        for (const int colour : used) {
            out += "$#";
            AppendNumber(out, colour);
            std::uint8_t* bits = &bands_[static_cast<std::size_t>(colour) * width];
            AppendRun(out, '?', first_[colour]);
            int x = first_[colour];
            while (x <= last_[colour]) {
                int end = x + 1;
                while (end <= last_[colour] && bits[end] == bits[x]) {
                    ++end;
                }
                AppendRun(out, static_cast<char>('?' + bits[x]), end - x);
                x = end;
            }
            std::fill(bits + first_[colour], bits + last_[colour] + 1, 0);
            first_[colour] = INT_MAX;
            last_[colour] = -1;
        }
    }
    out += "\033\\";
}
