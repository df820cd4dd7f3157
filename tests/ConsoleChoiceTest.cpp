// The Windows console window's choice, made from what the console and its host tell: GDI or a
// VT picture.
#include <gtest/gtest.h>

#include "windows/ConsoleChoice.h"

using namespace kurvalina;

namespace {

struct PathCase {
    const char* name;
    ConsoleFacts facts;
    ConsolePath path;
};

const PathCase kPaths[] = {
    {"ShownWindow", {true, false}, ConsolePath::Gdi},
    {"ShownWindowWithVtOutput", {true, true}, ConsolePath::Gdi},
    {"PseudoConsole", {false, true}, ConsolePath::Vt},
    {"HiddenWindowOutputElsewhere", {false, false}, ConsolePath::Gdi},
};

class Paths : public testing::TestWithParam<PathCase> {};

TEST_P(Paths, FollowTheWindowAndTheOutput) {
    EXPECT_EQ(ChooseConsolePath(GetParam().facts), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(Consoles, Paths, testing::ValuesIn(kPaths),
                         [](const testing::TestParamInfo<PathCase>& info) {
                             return info.param.name;
                         });

} // namespace
