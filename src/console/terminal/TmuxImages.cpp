/*
 * Decides whether images survive the way through tmux and at what height. ThroughMultiplexer()
 * starts from the capabilities tmux claimed and lets ClientShowsSixel() confirm sixel from the
 * client's own feature list and cell size. SideTmuxPassesOn() stands apart: plain arithmetic that
 * shrinks a side until tmux's rescaling leaves its rows alone.
 */
#include "terminal/TmuxImages.h"

#include <algorithm>
#include <charconv>

namespace kurvalina {

namespace {

// The number at the front of text, and the text after it; nullopt where there is none.
std::optional<int> LeadingNumber(std::string_view& text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes a minus sign, so negatives are refused here; on failure text stays as it
    // was.
    if (ec != std::errc() || value < 0) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

} // namespace

bool ClientShowsSixel(std::string_view expanded) {
    while (!expanded.empty() && (expanded.back() == '\n' || expanded.back() == '\r')) {
        expanded.remove_suffix(1);
    }
    const std::size_t space = expanded.find(' ');
    if (space == std::string_view::npos) {
        return false;
    }
    std::string_view features = expanded.substr(0, space);
    std::string_view sizes = expanded.substr(space + 1);
    bool sixel = false;
    while (!features.empty()) {
        const std::size_t comma = features.find(',');
        sixel = sixel || features.substr(0, comma) == "sixel";
        features.remove_prefix(comma == std::string_view::npos ? features.size() : comma + 1);
    }
    // From "clipboard,sixel 6 13" this takes 6 and leaves " 13"; anything after the height makes
    // the answer false.
    const std::optional<int> width = LeadingNumber(sizes);
    if (!width || !sizes.starts_with(' ')) {
        return false;
    }
    sizes.remove_prefix(1);
    const std::optional<int> height = LeadingNumber(sizes);
    return sixel && *width > 0 && height && *height > 0 && sizes.empty();
}

TerminalCaps ThroughMultiplexer(TerminalCaps caps,
                                const std::function<std::optional<std::string>()>& askClient) {
    // Sixel can only be withdrawn here, never added, so without a claim the client is not asked.
    if (caps.sixel) {
        const std::optional<std::string> client = askClient();
        caps.sixel = client && ClientShowsSixel(*client);
    }
    return caps;
}

int SideTmuxPassesOn(int side, int cellHeight) {
    constexpr int kSixelRow = 6;
    const auto unchanged = [cellHeight](int s) {
        if (s % kSixelRow != 0) {
            return false; // no spare rows in the last sixel row for tmux to fill
        }
        const int covered = (s + cellHeight - 1) / cellHeight * cellHeight;
        const int out = covered / kSixelRow * kSixelRow;
        const int cut = covered - out;
        return (s - 1) * cut < out;
    };
    // With side 30 and cells 13 high, 30, 24 and 18 fail; 12 covers 13 rows, cut is 1, and 11 * 1
    // < 12 passes. Sides below 6 give 0; cellHeight must be positive.
    while (side > 0 && !unchanged(side)) {
        --side;
    }
    return std::max(side, 0);
}

} // namespace kurvalina
