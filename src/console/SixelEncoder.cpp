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

void SixelEncoder::Encode(const PixelSurface& surface, PixelRect area, const Options& options,
                          std::string& out) {
    area = area.Intersect(surface.Area());
    if (area.Empty()) {
        return;
    }
    const int width = area.Width();
    bands_.assign(256 * static_cast<std::size_t>(width), 0);
    first_.fill(INT_MAX);
    last_.fill(-1);

    out += "\033P0;";
    out += options.opaque ? '0' : '1';
    out += ";0q\"1;1;";
    AppendNumber(out, width);
    out += ';';
    AppendNumber(out, area.Height());

    const std::vector<std::uint32_t>& palette = surface.Palette();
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
    bool anyData = false;
    int pendingBands = 0; // band breaks owed before the next band with pixels
    for (int top = area.y0; top < area.y1; top += 6) {
        used.clear();
        auto mark = [&](int colour, int x, std::uint8_t bit) {
            if (last_[colour] < 0) {
                used.push_back(colour);
            }
            first_[colour] = std::min(first_[colour], x);
            last_[colour] = std::max(last_[colour], x);
            bands_[static_cast<std::size_t>(colour) * width + x] |= bit;
        };
        for (int r = 0; r < 6 && top + r < area.y1; ++r) {
            const int y = top + r;
            const std::uint8_t* row = surface.Row(y);
            const std::uint8_t bit = static_cast<std::uint8_t>(1u << r);
            int groundFrom = area.x1;
            if (options.groundShown != nullptr) {
                groundFrom = std::clamp((*options.groundShown)[y], area.x0, area.x1);
            }
            // Most of the picture is undrawn: step over it eight pixels at a time.
            int x = area.x0;
            while (x < groundFrom) {
                std::uint64_t word = 0;
                if (x + 8 <= groundFrom) {
                    std::memcpy(&word, row + x, 8);
                    if (word == 0) {
                        x += 8;
                        continue;
                    }
                }
                if (row[x] != PixelSurface::kUndrawn) {
                    mark(row[x], x - area.x0, bit);
                }
                ++x;
            }
            for (; x < area.x1; ++x) {
                mark(row[x], x - area.x0, bit); // undrawn here is the black ground, register 0
            }
        }
        if (used.empty()) {
            ++pendingBands;
            continue;
        }
        anyData = true;
        out.append(static_cast<std::size_t>(pendingBands), '-');
        pendingBands = 1;
        std::sort(used.begin(), used.end());
        for (std::size_t i = 0; i < used.size(); ++i) {
            const int colour = used[i];
            if (i > 0) {
                out += '$';
            }
            out += '#';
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
    if (options.opaque && !anyData) {
        // xterm paints the raster area only once the image holds at least one data byte: a
        // column of the black ground itself.
        out += "#0~";
    }
    out += "\033\\";
}
