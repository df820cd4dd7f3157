/*
 * One sign of a terminal that erases to another colour is enough for false; an empty variable
 * counts as unset, and a null TERM passes.
 */
#include "EraseColour.h"

#include "Multiplexer.h"

bool EraseKeepsBackground(const char* term, const char* terminology, const char* screenSession,
                          std::string_view version) {
    const auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
    if (set(terminology) || set(screenSession) || TmuxVersion(version)) {
        return false;
    }
    return term == nullptr || !std::string_view(term).starts_with("rxvt");
}
