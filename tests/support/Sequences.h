#ifndef KURVALINA_TESTS_SEQUENCES_H
#define KURVALINA_TESTS_SEQUENCES_H

#include <cstddef>
#include <string>
#include <string_view>

namespace kurvalina {

// Looking at what the program sends the terminal: escape sequences whole or cut.

// The bytes with ESC shown, for a failure message.
std::string Visible(std::string_view bytes);
// Where `text` stops being whole escape sequences (CSI, OSC ended by ST, lone ST): the offset of
// the sequence cut or the byte outside any sequence; npos when there is none.
std::size_t FirstBrokenSequence(std::string_view text);
// How often `what` stands in `text`, overlaps counted.
std::size_t Occurrences(std::string_view text, std::string_view what);

} // namespace kurvalina

#endif
