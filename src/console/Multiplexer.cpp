/*
 * Settles what pictures can do behind tmux. A reported version becomes one comparable number, and
 * a claim of sixel support stands only if the client's own features and cell size bear it out. The
 * picture rules are then read from those caps, so the sixel answer must be settled first. Text
 * that does not parse gives nullopt or false.
 */
#include "Multiplexer.h"

#include <algorithm>
#include <charconv>

#include "CellPicture.h"

namespace {

// The number at the front of text, and the text after it; nullopt where there is none.
std::optional<int> LeadingNumber(std::string_view& text) {
    // A number too large for int fails like a missing one, and on failure the text keeps its
    // front.
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || value < 0) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

} // namespace

std::optional<int> TmuxVersion(std::string_view reported) {
    constexpr std::string_view kName = "tmux ";
    if (!reported.starts_with(kName)) {
        return std::nullopt;
    }
    reported.remove_prefix(kName.size());
    if (reported.starts_with("next-")) {
        reported.remove_prefix(5);
    }
    const std::optional<int> major = LeadingNumber(reported);
    if (!major || !reported.starts_with('.')) {
        return std::nullopt;
    }
    reported.remove_prefix(1);
    const std::optional<int> minor = LeadingNumber(reported);
    // A minor above 99 would spill into the major's digits. "tmux 3.4" gives 304, "tmux next-3.5"
    // gives 305, and a letter after the minor is ignored.
    if (!minor || *major > 999 || *minor > 99) {
        return std::nullopt;
    }
    return *major * 100 + *minor;
}

bool ClientShowsSixel(std::string_view expanded) {
    // Line ends must go first, since the check at the end allows nothing after the height.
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
    // The client is asked only when there is a claim to confirm; no answer withdraws it.
    if (caps.sixel) {
        const std::optional<std::string> client = askClient();
        caps.sixel = client && ClientShowsSixel(*client);
    }
    return caps;
}

PictureRules PictureRulesFor(const TerminalProfile& profile, const TerminalCaps& caps) {
    PictureRules rules;
    rules.kittyUnderText = profile.kittyUnderText;
    if (profile.blockCells) {
        rules.cellGlyphs = caps.halfBlocks ? CellGlyphs::HalfBlocks : CellGlyphs::FullBlocks;
    }
    // Braille cells are text: tmux keeps them as any other.
    if (profile.multiplexer != Multiplexer::Tmux || !caps.sixel) {
        return rules;
    }
    rules.topRow = CellPicture::kTextRows;
    rules.wholeFrames = true;
    rules.frameInterval = std::chrono::milliseconds(500);
    rules.drawingFrames = 3;
    rules.groundFrame = false;
    rules.resizeDropsPicture = true;
    rules.tmuxSide = true;
    return rules;
}

// Steps down to the largest side that passes, or 0. With cells 20 high, 100 becomes 60: 96 covers
// 100 rows, of which 96 are whole sixel rows, and 95 * 4 is not below 96, while 60 leaves nothing
// cut.
int SideTmuxPassesOn(int side, int cellHeight) {
    constexpr int kSixelRow = 6;
    const auto unchanged = [cellHeight](int s) {
        if (s % kSixelRow != 0) {
            return false; // no spare rows in the last sixel row for tmux to fill
        }
        const int covered = (s + cellHeight - 1) / cellHeight * cellHeight;
        const int out = covered / kSixelRow * kSixelRow;
        const int cut = covered - out;
        // Stretching `out` rows to `covered` moves row r by r * cut / out; the last row stays put
        // only while that rounds down to 0.
        return (s - 1) * cut < out;
    };
    while (side > 0 && !unchanged(side)) {
        --side;
    }
    return std::max(side, 0);
}
