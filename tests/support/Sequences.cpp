/*
 * Scans raw terminal bytes to make escapes readable, to check that a text is nothing but whole
 * escape sequences, and to count matches.
 */
#include "Sequences.h"

namespace kurvalina {

std::string Visible(std::string_view bytes) {
    std::string shown;
    for (char c : bytes) {
        shown += c == '\033' ? std::string("ESC ") : std::string(1, c);
    }
    return shown;
}

// Goes from sequence to sequence and returns where the first one that is cut off or malformed
// starts, or the first plain byte; npos for an empty text too.
std::size_t FirstBrokenSequence(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] != '\033' || at + 1 == text.size()) {
            return at;
        }
        std::size_t end = at + 2;
        if (text[at + 1] == '[') {
            while (end < text.size() && text[end] >= 0x20 && text[end] <= 0x3f) {
                ++end;
            }
            if (end == text.size() || text[end] < 0x40 || text[end] > 0x7e) {
                return at;
            }
            ++end;
        } else if (text[at + 1] == ']') {
            // The string must end with ESC \, and a control byte inside it breaks it, so BEL does
            // not count as an end.
            end = text.find("\033\\", at + 2);
            if (end == std::string_view::npos) {
                return at;
            }
            for (std::size_t i = at + 2; i < end; ++i) {
                if (static_cast<unsigned char>(text[i]) < 0x20) {
                    return at;
                }
            }
            end += 2;
        } else if (text[at + 1] != '\\') {
            return at;
        }
        at = end;
    }
    return std::string_view::npos;
}

// The search resumes one byte after each match's start, so overlaps count: "aa" occurs twice in
// "aaa".
std::size_t Occurrences(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t i = text.find(what); i != std::string_view::npos; i = text.find(what, i + 1)) {
        ++n;
    }
    return n;
}

} // namespace kurvalina
