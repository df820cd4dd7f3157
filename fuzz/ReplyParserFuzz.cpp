// Feeds arbitrary terminal input to the reply parser. Besides crashes and sanitizer reports, it
// checks what the parser promises: the result does not depend on how the input is split into
// reads, and no key is empty or longer than a sequence may grow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "terminal/TerminalReplies.h"

using namespace kurvalina;

namespace {

bool Same(const ParsedInput& a, const ParsedInput& b) {
    return a.keys == b.keys && a.caps.answered == b.caps.answered && a.caps.sixel == b.caps.sixel &&
           a.caps.kitty == b.caps.kitty && a.caps.cellWidth == b.caps.cellWidth &&
           a.caps.cellHeight == b.caps.cellHeight && a.caps.areaWidth == b.caps.areaWidth &&
           a.caps.areaHeight == b.caps.areaHeight;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const ParsedInput whole = ParseTerminalInput(input);
    for (const std::string& key : whole.keys) {
        if (key.empty() || key.size() > 512) {
            std::abort();
        }
    }

    // The same bytes in reads of a size taken from the input itself.
    const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 7;
    ParsedInput split;
    ReplyReader reader;
    for (std::size_t at = 0; at < size; at += piece) {
        reader.Feed(input.substr(at, piece), split.caps, split.keys);
    }
    reader.Flush(split.keys);
    if (!Same(whole, split)) {
        std::abort();
    }
    return 0;
}
