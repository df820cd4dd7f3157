// The console window over any terminal that takes VT: a change of the window's size, while the
// program draws or waits at the prompt, paints the whole window again; "cls" paints it black;
// "pause" prompts and waits for one key.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "CellScreen.h"
#include "screen/TerminalWindow.h"
#include "terminal/Colours.h"

using namespace kurvalina;

namespace {

// The whole-window erase; the rows a shorter window lost may be scrolled up into it first.
constexpr std::string_view kErase = "\033[2J\033[3J";
const std::string kStatus = "u16XPos=349=X:4.985714";
const std::string kNote = "Sinus soll nur den Wertebereich zeigen";

// A terminal that keeps what it is sent and changes its size when told to.
class FakeVt final : public TerminalDevice {
  public:
    void Write(std::string_view bytes) override { written += bytes; }
    Read ReadBytes(int, char*, std::size_t, std::size_t&) override { return Read::Ended; }
    WindowSize Size() const override { return size; }
    TerminalCaps Query(std::string_view queries, std::chrono::milliseconds timeout) override {
        written += queries;
        askedWithin = timeout;
        return answer;
    }
    void WaitForKey(const std::function<void()>& follow) override {
        ++waits;
        if (whileWaiting) {
            whileWaiting(follow);
        }
    }
    bool TakeResized() override { return std::exchange(resized, false); }
    bool TakeOutputLost() override { return false; }
    std::optional<std::string> AskMultiplexerClient(const char*) override { return std::nullopt; }
    std::vector<FontMapEntry> FontMap() const override { return fontMap; }
    void NoteCursorHidden(bool hidden) override { cursorHidden = hidden; }
    void NoteColoursSet(std::string_view colours) override { coloursSet = colours; }
    void NoteWindowTakenByUser() override {}
    void NoteWindowCut(std::string_view) override {}

    // The window takes a new size, as the user drags it.
    void Resize(int columns, int rows) {
        size = {columns, rows, 0, 0};
        resized = true;
        resizedAt = written.size();
    }

    TerminalCaps answer; // to every query
    std::vector<FontMapEntry> fontMap;
    std::string written;
    WindowSize size{80, 24, 0, 0};
    bool resized = false;
    std::size_t resizedAt = std::string::npos;
    std::chrono::milliseconds askedWithin{0};
    int waits = 0;
    std::function<void(const std::function<void()>&)> whileWaiting;
    bool cursorHidden = false;
    std::string coloursSet;
};

std::FILE* textFile = nullptr;

// The program's text goes to a file of its own here.
class TerminalWindowTest : public testing::Test {
  protected:
    void SetUp() override { textFile = std::tmpfile(); }
    void TearDown() override {
        // The surface goes back, as the program gives it back, whatever the test left.
        if (DeviceContext* dc = console.Drawing()) {
            console.EndPicture(dc);
        }
        std::fclose(textFile);
    }

    std::string Text() const {
        std::fflush(textFile);
        std::string all;
        std::rewind(textFile);
        for (int c; (c = std::fgetc(textFile)) != EOF;) {
            all += static_cast<char>(c);
        }
        return all;
    }
    // The run's text up to the prompt, after "cls".
    void PrintRunText(TerminalWindow& console) {
        console.Clear();
        console.Print("\033[0d\033[1G\r\n" + kStatus + "\n\r" + kNote + "\n\r");
    }
    // What the terminal shows after the resize, over whatever it kept of the old screen.
    CellScreen AfterResize() const {
        std::string leftOver = "\033[0m";
        for (int row = 1; row <= vt.size.rows; ++row) {
            leftOver += "\033[" + std::to_string(row) + ";1H" + std::string(vt.size.columns, '#');
        }
        return ReplayCells(leftOver + vt.written.substr(vt.resizedAt), vt.size.columns,
                           vt.size.rows);
    }
    static void ExpectAllBlack(const CellScreen& screen) {
        int notBlack = 0, stray = 0;
        for (const CellScreen::Cell& cell : screen.cells) {
            notBlack += !cell.picture && cell.background != 0x000000u;
            stray += cell.text == "#";
        }
        EXPECT_EQ(notBlack, 0) << "cells not black";
        EXPECT_EQ(stray, 0) << "cells of the old screen left";
    }

    FakeVt vt;
    TerminalWindow console{vt, {}, [] { return textFile; }, true};
};

TEST_F(TerminalWindowTest, AResizeAtThePromptPaintsTheWholeWindowAgainWithItsText) {
    PrintRunText(console);
    DeviceContext* dc = console.StartPicture();
    console.Draw(*dc, 350, 350, 0xFFFFFF);
    console.EndPicture(dc);
    vt.whileWaiting = [this](const std::function<void()>& follow) {
        vt.Resize(60, 20);
        follow();
    };
    console.Pause();

    ASSERT_EQ(vt.waits, 1);
    const std::string after = vt.written.substr(vt.resizedAt);
    ASSERT_NE(after.find(kErase), std::string::npos) << "the window is not painted again";
    const CellScreen screen = AfterResize();
    ExpectAllBlack(screen);
    EXPECT_EQ(screen.RowText(1), kStatus);
    EXPECT_EQ(screen.RowText(2), kNote);
    EXPECT_EQ(screen.RowText(3), kPausePrompt);
    EXPECT_EQ(screen.cursor, (CellScreen::Position{3, static_cast<int>(kPausePrompt.size())}));
    // The picture again over the black: its cells below the text, in braille.
    EXPECT_NE(after.find("\xe2\xa0", after.find(kErase)), std::string::npos);
    EXPECT_EQ(Text().substr(Text().size() - kPausePrompt.size() - 1),
              std::string(kPausePrompt) + "\n");
}

TEST_F(TerminalWindowTest, AResizeWhileDrawingPaintsTheWholeWindowAgainBeforeTheNextFrame) {
    PrintRunText(console);
    DeviceContext* dc = console.StartPicture();
    console.Draw(*dc, 10, 10, 0xFFFFFF);
    vt.Resize(50, 16);
    console.Draw(*dc, 20, 20, 0xFFFFFF);

    const std::string after = vt.written.substr(vt.resizedAt);
    const std::size_t erase = after.find(kErase);
    ASSERT_NE(erase, std::string::npos) << "the window is not painted again";
    EXPECT_EQ(after.substr(0, erase),
              std::string(TextColours(ColourDepth::Direct)) + "\033[H\033[8S")
        << "nothing at the old size goes first, and the 8 rows lost scroll up to be erased";
    const CellScreen screen = AfterResize();
    ExpectAllBlack(screen);
    EXPECT_EQ(screen.RowText(1), kStatus);
    EXPECT_EQ(screen.RowText(2), kNote);
    EXPECT_EQ(console.text.Columns(), 50);
    EXPECT_EQ(console.text.Rows(), 16);
}

TEST_F(TerminalWindowTest, ASizeChangeThatIsNoneOnlyBringsThePictureUpToDate) {
    PrintRunText(console);
    DeviceContext* dc = console.StartPicture();
    vt.Resize(80, 24); // signalled, but the same size as painted
    console.Draw(*dc, 10, 10, 0xFFFFFF);
    EXPECT_EQ(vt.written.find(kErase, vt.resizedAt), std::string::npos);
}

TEST_F(TerminalWindowTest, ClsPaintsEveryCellBlackAndNotesTheTextColours) {
    vt.resizedAt = 0;
    console.view.profile.colours = ColourDepth::Palette;
    console.Print("stale");
    console.Clear();
    const CellScreen screen = AfterResize();
    ExpectAllBlack(screen);
    EXPECT_EQ(screen.RowText(0), "");
    EXPECT_EQ(vt.coloursSet, TextColours(ColourDepth::Palette));
    EXPECT_EQ(console.text.Glyph(0, 0), "") << "the text is gone from the cells";
}

TEST_F(TerminalWindowTest, PauseShowsThePromptBeforeItWaitsAndEndsTheLineAfter) {
    std::string shownWhileWaiting;
    vt.whileWaiting = [&](const std::function<void()>&) { shownWhileWaiting = Text(); };
    console.Pause();
    EXPECT_EQ(shownWhileWaiting, kPausePrompt);
    EXPECT_EQ(Text(), std::string(kPausePrompt) + "\n");
    EXPECT_EQ(console.text.CursorRow(), 1) << "the prompt's text is noted";
}

TEST_F(TerminalWindowTest, TheQueriesWaitHalfASecondForTheirAnswers) {
    console.Ask("\033[c");
    EXPECT_EQ(vt.written, "\033[c");
    EXPECT_EQ(vt.askedWithin, std::chrono::milliseconds(500));
}

TEST_F(TerminalWindowTest, TheCursorIsHiddenWhileThePictureIsDrawnAndShownAfter) {
    DeviceContext* dc = console.StartPicture();
    EXPECT_TRUE(vt.cursorHidden);
    EXPECT_NE(vt.written.find("\033[?25l"), std::string::npos);
    EXPECT_EQ(console.Drawing(), dc);
    console.EndPicture(dc);
    EXPECT_FALSE(vt.cursorHidden);
    EXPECT_EQ(vt.written.substr(vt.written.size() - 6), "\033[?25h");
    EXPECT_EQ(console.Drawing(), nullptr);
}

// On the Linux console the profile and what its font shows decide the blocks; the text takes the
// console's light grey.
TEST(TerminalWindowOnTheLinuxConsole, DrawsHalfBlocksWhereTheFontHasThemAndFullBlocksElsewhere) {
    std::FILE* text = std::tmpfile();
    textFile = text;
    const struct {
        bool halfBlocks;
        const char* white; // pixel (0, 0) in white: its top half, or both cells of its pixel
    } cases[] = {{true, "\033[97m\u2580"}, {false, "\033[97m\u2588\u2588"}};
    for (const auto& c : cases) {
        FakeVt vt;
        vt.answer.answered = true;
        if (c.halfBlocks) {
            vt.fontMap = {{0x2580, 223}, {0x2584, 220}, {0x2588, 219}};
        }
        TerminalIdentity identity;
        identity.term = "linux";
        TerminalWindow console{vt, identity, [] { return textFile; }, true};
        console.Ask("");
        console.Clear();
        EXPECT_EQ(vt.coloursSet, kConsoleTextColours);
        DeviceContext* dc = console.StartPicture();
        EXPECT_EQ(dc->presenter->Form(), PictureForm::Cells);
        console.Draw(*dc, 0, 0, 0xFFFFFF);
        console.EndPicture(dc);
        EXPECT_NE(vt.written.find("\033[6;1H" + std::string(c.white)), std::string::npos)
            << (c.halfBlocks ? "half blocks" : "full blocks");
        EXPECT_EQ(vt.written.find("\xe2\xa0"), std::string::npos) << "no braille";
        EXPECT_EQ(vt.written.find("38;2;"), std::string::npos);
    }
    std::fclose(text);
}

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

class WindowsConsoleForms : public testing::TestWithParam<FormCase> {};

// A Windows console shows the picture as any terminal that answers so, but never as kitty
// graphics, which no Windows host shows; elsewhere kitty graphics go first.
TEST_P(WindowsConsoleForms, AsOnOtherTerminalsButNeverKitty) {
    std::FILE* text = std::tmpfile();
    textFile = text;
    for (const bool windows : {true, false}) {
        FakeVt vt;
        vt.answer = GetParam().caps;
        vt.size = GetParam().size;
        TerminalIdentity identity;
        identity.windowsConsole = windows;
        TerminalWindow console{vt, identity, [] { return textFile; }, true};
        console.Ask("");
        DeviceContext* dc = console.StartPicture();
        const bool kitty = !windows && GetParam().caps.kitty && GetParam().caps.cellWidth > 0;
        EXPECT_EQ(dc->presenter->Form(), kitty ? PictureForm::Kitty : GetParam().form)
            << (windows ? "Windows console" : "terminal");
        console.EndPicture(dc);
    }
    std::fclose(text);
}

INSTANTIATE_TEST_SUITE_P(Hosts, WindowsConsoleForms, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<FormCase>& info) {
                             return info.param.name;
                         });

} // namespace
