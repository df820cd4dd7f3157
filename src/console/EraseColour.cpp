#include "EraseColour.h"

#include <string_view>

bool EraseKeepsBackground(const char* term, const char* terminology, const char* screenSession) {
    const auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
    if (set(terminology) || set(screenSession)) {
        return false;
    }
    return term == nullptr || !std::string_view(term).starts_with("rxvt");
}
