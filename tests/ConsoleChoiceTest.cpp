// The Windows console window's choices, made from what the console and its host tell: GDI or a
// VT picture, and which picture.
#include <gtest/gtest.h>

#include "ConsoleChoice.h"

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

struct FormCase {
    const char* name;
    TerminalCaps caps;
    WindowSize size;
    PictureForm form;
};

// answered, sixel, kitty, cell width and height, area width and height.
const FormCase kForms[] = {
    {"WindowsTerminal",
     {true, true, false, 10, 20, 1200, 1000},
     {120, 50, 0, 0},
     PictureForm::Sixel},
    {"SixelWithAreaOnly",
     {true, true, false, 0, 0, 1200, 1000},
     {120, 50, 0, 0},
     PictureForm::Sixel},
    {"SixelWithoutCellSize", {true, true, false, 0, 0, 0, 0}, {120, 50, 0, 0}, PictureForm::Cells},
    {"NoSixel", {true, false, false, 10, 20, 0, 0}, {120, 50, 0, 0}, PictureForm::Cells},
    {"NoAnswer", {}, {120, 50, 0, 0}, PictureForm::Cells},
    {"KittyAndSixel", {true, true, true, 10, 20, 0, 0}, {120, 50, 0, 0}, PictureForm::Sixel},
    {"KittyAlone", {true, false, true, 10, 20, 0, 0}, {120, 50, 0, 0}, PictureForm::Cells},
};

class Forms : public testing::TestWithParam<FormCase> {};

TEST_P(Forms, AsOnOtherTerminalsButNeverKitty) {
    EXPECT_EQ(ChooseConsolePictureForm(GetParam().caps, GetParam().size), GetParam().form);
}

INSTANTIATE_TEST_SUITE_P(Hosts, Forms, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<FormCase>& info) {
                             return info.param.name;
                         });

} // namespace
