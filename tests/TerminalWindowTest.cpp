// The console window over any terminal that takes VT: a change of the window's size, while the
// program draws or waits at the prompt, paints the whole window again; "cls" paints it black;
// "pause" prompts and waits for one key. Its client area: what the terminal offers until the
// program sizes the window, and a surface of that size shown one to one.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include <kurvalina/ConsoleWindow.h>

#include "BlockScreen.h"
#include "CellScreen.h"
#include "KittyScreen.h"
#include "SixelScreen.h"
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
    std::optional<std::string> AskMultiplexerClient(const char*) override { return client; }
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

    TerminalCaps answer;               // to every query
    std::optional<std::string> client; // tmux's client, where asked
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

// The window's client area as a program finds it on each kind of terminal, before and after it
// sizes the window.
struct ClientCase {
    const char* name;
    TerminalCaps caps;
    WindowSize size;
    bool linuxConsole; // TERM=linux, with a font that has the half blocks
    PixelSize client;  // before MoveWindow
    bool tmux = false; // tmux 3.5a, its client showing sixel
};

// answered, sixel, kitty, cell width and height.
const ClientCase kClients[] = {
    // The rows above the last one, every column, in pixels.
    {"Sixel", {true, true, false, 10, 20}, {120, 50, 0, 0}, false, {1200, 980}},
    {"Kitty", {true, false, true, 6, 13}, {80, 24, 0, 0}, false, {480, 299}},
    // Below the five text rows, as high as tmux passes on pixel for pixel: 24 rows of 13 pixels
    // hold 312, tmux keeps 246.
    {"SixelThroughTmux", {true, true, false, 6, 13}, {80, 29, 0, 0}, false, {480, 246}, true},
    // Braille: 2 × 4 dots a cell in the rows below the five text rows and above the last.
    {"Braille", {true, false, false, 10, 20}, {80, 24, 0, 0}, false, {160, 72}},
    {"BrailleUnanswered", {}, {100, 30, 0, 0}, false, {200, 96}},
    // Half blocks: a pixel a cell across, two down.
    {"LinuxConsole", {true}, {128, 48, 0, 0}, true, {128, 84}},
    // Nothing to go by: the size the surface has always had.
    {"SizeUnknown", {true, true, false, 10, 20}, {0, 0, 0, 0}, false, {700, 700}},
    {"OneRowNoRoom", {true, true, false, 10, 20}, {80, 1, 0, 0}, false, {700, 700}},
    // A screen larger than any surface is bounded.
    {"Huge", {true, true, false, 100, 200}, {80, 40, 0, 0}, false, {4096, 4096}},
};

class ClientArea : public testing::TestWithParam<ClientCase> {
  protected:
    void SetUp() override {
        textFile = std::tmpfile();
        vt.answer = GetParam().caps;
        vt.size = GetParam().size;
        if (GetParam().linuxConsole) {
            identity.term = "linux";
            vt.fontMap = {{0x2580, 223}, {0x2584, 220}, {0x2588, 219}};
        }
        if (GetParam().tmux) {
            vt.answer.version = "tmux 3.5a";
            vt.client = "clipboard,sixel 6 13\n";
        }
    }
    void TearDown() override { std::fclose(textFile); }

    FakeVt vt;
    TerminalIdentity identity;
};

TEST_P(ClientArea, IsTheRoomTheTerminalOffersUntilTheProgramSizesTheWindow) {
    TerminalWindow console{vt, identity, [] { return textFile; }, true};
    EXPECT_FALSE(console.ClientAreaKnown());
    console.Ask("");
    EXPECT_TRUE(console.ClientAreaKnown());
    const PixelSize client = GetParam().client;
    EXPECT_EQ(console.ClientArea(), client);
    // Before the program moves it, the window stands at (0, 0), grown by the frame.
    EXPECT_EQ(console.WindowRect(), (PixelRect{0, 0, client.width + 34, client.height + 42}));
    // The surface handed out is the client area; a pixel past it is refused.
    DeviceContext* dc = console.StartPicture();
    EXPECT_EQ(dc->surface.Size(), client);
    EXPECT_TRUE(console.Draw(*dc, client.width - 1, client.height - 1, 0xFFFFFF));
    EXPECT_FALSE(console.Draw(*dc, client.width, 0, 0xFFFFFF));
    EXPECT_FALSE(console.Draw(*dc, 0, client.height, 0xFFFFFF));

    // As the plotter moves and sizes it: its 700 × 700 pixels.
    console.Move(100, 10, 734, 742);
    EXPECT_EQ(console.ClientArea(), (PixelSize{700, 700}));
    EXPECT_EQ(console.WindowRect(), (PixelRect{100, 10, 834, 752}));
    EXPECT_EQ(dc->surface.Size(), (PixelSize{700, 700}));
    // The terminal's answers, asked again, leave the size the program gave alone.
    console.Ask("");
    EXPECT_EQ(console.ClientArea(), (PixelSize{700, 700}));
    console.EndPicture(dc);
}

INSTANTIATE_TEST_SUITE_P(Terminals, ClientArea, testing::ValuesIn(kClients),
                         [](const testing::TestParamInfo<ClientCase>& info) {
                             return info.param.name;
                         });

// Sizes no window could have are bounded: at least a pixel each way, at most 4096, and the
// window's far edge where coordinates end.
TEST(ClientAreaOfAMove, IsTheSizeLessTheFrameWithinBounds) {
    const struct {
        int x, y, width, height;
        PixelSize client;
        PixelRect window;
    } cases[] = {
        {0, 0, 334, 142, {300, 100}, {0, 0, 334, 142}},
        {-5, 7, 20, 30, {1, 1}, {-5, 7, 30, 50}},
        {0, 0, -2147483647 - 1, 0, {1, 1}, {0, 0, 35, 43}},
        {3, 4, 100000, 2147483647, {4096, 4096}, {3, 4, 4133, 4142}},
        {2147483647,
         2147483647,
         734,
         742,
         {700, 700},
         {2147483647, 2147483647, 2147483647, 2147483647}},
    };
    std::FILE* text = std::tmpfile();
    textFile = text;
    for (const auto& c : cases) {
        FakeVt vt;
        TerminalWindow console{vt, {}, [] { return textFile; }, true};
        console.Move(c.x, c.y, c.width, c.height);
        EXPECT_EQ(console.ClientArea(), c.client) << c.width << " x " << c.height;
        EXPECT_EQ(console.WindowRect(), c.window) << c.width << " x " << c.height;
        // Sized before the terminal was asked: the answers leave it alone.
        console.Ask("");
        EXPECT_EQ(console.ClientArea(), c.client);
    }
    std::fclose(text);
}

// A program that draws a 1-pixel frame around its client area, as GetClientRect gives it, sees
// all of the frame and nothing inside it on each kind of terminal: the surface is shown one to one.
struct BorderCase {
    const char* name;
    TerminalCaps caps;
    bool linuxConsole;
};

class BorderAroundTheClientArea : public testing::TestWithParam<BorderCase> {};

TEST_P(BorderAroundTheClientArea, ShowsWholeAndOneToOne) {
    std::FILE* text = std::tmpfile();
    textFile = text;
    FakeVt vt;
    vt.answer = GetParam().caps;
    vt.size = {40, 12, 0, 0};
    TerminalIdentity identity;
    if (GetParam().linuxConsole) {
        identity.term = "linux";
        vt.fontMap = {{0x2580, 223}, {0x2584, 220}, {0x2588, 219}};
    }
    TerminalWindow console{vt, identity, [] { return textFile; }, true};
    console.Ask("");
    const PixelSize client = console.ClientArea();
    DeviceContext* dc = console.StartPicture();
    const std::uint32_t kWhite = 0xFFFFFF;
    for (int x = 0; x < client.width; ++x) {
        console.Draw(*dc, x, 0, kWhite);
        console.Draw(*dc, x, client.height - 1, kWhite);
    }
    for (int y = 0; y < client.height; ++y) {
        console.Draw(*dc, 0, y, kWhite);
        console.Draw(*dc, client.width - 1, y, kWhite);
    }
    const PictureForm form = dc->presenter->Form();
    console.EndPicture(dc);
    std::fclose(text);

    // Whether the screen shows pixel (x, y) of the client area lit, by the form's own reading.
    std::function<bool(int, int)> lit;
    SixelScreen sixel;
    KittyScreen kitty;
    CellScreen cells;
    BlockScreen blocks;
    const int cellWidth = GetParam().caps.cellWidth, cellHeight = GetParam().caps.cellHeight;
    if (form == PictureForm::Sixel) {
        sixel = ReplaySixel(vt.written, cellWidth, cellHeight, 40 * cellWidth, 12 * cellHeight);
        lit = [&](int x, int y) { return sixel.At(x, y) == 0xFFFFFFu; };
    } else if (form == PictureForm::Kitty) {
        kitty = ReplayKitty(vt.written, cellWidth, cellHeight, 40 * cellWidth, 12 * cellHeight);
        lit = [&](int x, int y) { return kitty.At(x, y) == 0xFFFFFFu; };
    } else if (GetParam().linuxConsole) {
        cells = ReplayCells(vt.written, 40, 12);
        blocks = ReadBlocks(cells, 5, 0, 40, 6);
        lit = [&](int x, int y) {
            const BlockScreen::Halves& cell = blocks.At(y / 2, x);
            return (y % 2 == 0 ? cell.top : cell.bottom) == 0xFFFFFFu;
        };
    } else {
        cells = ReplayCells(vt.written, 40, 12);
        lit = [&](int x, int y) {
            // U+2800 + dots; dot (x, y) of a cell is bit {0, 3}, {1, 4}, {2, 5}, {6, 7}.
            constexpr int kBit[4][2] = {{0, 3}, {1, 4}, {2, 5}, {6, 7}};
            const std::string& glyph = cells.At(5 + y / 4, x / 2).text;
            if (glyph.size() != 3 || glyph[0] != '\xe2') {
                return false;
            }
            const int dots = ((glyph[1] & 0x03) << 6) | (glyph[2] & 0x3f);
            return (dots >> kBit[y % 4][x % 2] & 1) != 0;
        };
    }
    int gaps = 0, inside = 0;
    for (int y = 0; y < client.height; ++y) {
        for (int x = 0; x < client.width; ++x) {
            const bool edge = x == 0 || y == 0 || x == client.width - 1 || y == client.height - 1;
            gaps += edge && !lit(x, y);
            inside += !edge && lit(x, y);
        }
    }
    EXPECT_EQ(gaps, 0) << "of the frame, missing";
    EXPECT_EQ(inside, 0) << "lit inside the frame";
}

INSTANTIATE_TEST_SUITE_P(Terminals, BorderAroundTheClientArea,
                         testing::Values(BorderCase{"Sixel", {true, true, false, 6, 13}, false},
                                         BorderCase{"Kitty", {true, false, true, 6, 13}, false},
                                         // Cells twice as tall as wide: square dots.
                                         BorderCase{"Braille", {true, false, false, 6, 12}, false},
                                         BorderCase{"LinuxConsole", {true}, true}),
                         [](const testing::TestParamInfo<BorderCase>& info) {
                             return info.param.name;
                         });

// The program sizes the window smaller after drawing began: the surface keeps what fits, the
// window is painted again, and the picture goes out whole at its new size.
TEST_F(TerminalWindowTest, AMoveWhileDrawingKeepsWhatFitsAndRepaints) {
    vt.answer = {true, false, true, 6, 13};
    vt.size = {120, 50, 0, 0};
    console.Ask("");
    DeviceContext* dc = console.StartPicture();
    ASSERT_EQ(dc->surface.Size(), (PixelSize{720, 637}));
    console.Draw(*dc, 5, 5, 0xFFFFFF);
    console.Draw(*dc, 650, 600, 0xFFFFFF);
    ASSERT_GT(dc->presenter->Frames(), 0u);
    const std::size_t before = vt.written.size();
    console.Move(0, 0, 334, 242);
    EXPECT_EQ(dc->surface.Size(), (PixelSize{300, 200}));
    EXPECT_NE(vt.written.find(kErase, before), std::string::npos) << "painted again";
    console.EndPicture(dc);
    const KittyScreen screen = ReplayKitty(vt.written, 6, 13, 720, 650);
    ASSERT_FALSE(screen.transmissions.empty());
    const RgbImage& last = screen.transmissions.back().image;
    EXPECT_EQ(last.width, 300);
    EXPECT_EQ(last.height, 200);
    EXPECT_EQ(screen.At(5, 5), 0xFFFFFFu);
    int lit = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            lit += screen.At(x, y) == 0xFFFFFFu;
        }
    }
    EXPECT_EQ(lit, 1) << "the pixel past the new size is gone";
}

// As Win32's: no window or nowhere to put the rectangle, FALSE and nothing written.
TEST(ClientRectCalls, RefuseANullWindow) {
    RECT rect{1, 2, 3, 4};
    EXPECT_EQ(GetClientRect(nullptr, &rect), FALSE);
    EXPECT_EQ(GetWindowRect(nullptr, &rect), FALSE);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.bottom, 4);
    static_assert(sizeof(LONG) == 4, "LONG is 32 bits, as Win32's everywhere");
}

} // namespace

// A picture drawn off screen and copied in with BitBlt goes out as one frame a copy, at once;
// shapes drawn on the window meanwhile only go out as frames fall due.
TEST_F(TerminalWindowTest, EachCopyToTheWindowIsOneFrameAndShapesAreFramedAsTheyFallDue) {
    vt.answer = {true, true, false, 10, 20, 800, 480};
    console.Ask("");
    DeviceContext* dc = console.StartPicture();
    ASSERT_EQ(dc->presenter->Form(), PictureForm::Sixel);
    PixelSurface offScreen(64, 64);
    Painter painter(false);
    const std::uint64_t before = dc->presenter->Frames();
    for (int frame = 0; frame < 5; ++frame) {
        offScreen.FillRow(frame, 0, 64, 0x0000FF);
        painter.Ellipse(offScreen, {frame, frame}, {40 + frame, 30});
        CopyPixels(dc->surface, 10, 10, 64, 64, offScreen, 0, 0);
        console.Drew(*dc, true);
        EXPECT_EQ(dc->presenter->Frames(), before + frame + 1) << "copy " << frame;
    }
    // A thousand lines at once: the frame pacing lets at most one through.
    for (int i = 0; i < 1000; ++i) {
        painter.LineTo(dc->surface, {i % 300, i % 200});
        console.Drew(*dc, false);
    }
    EXPECT_LE(dc->presenter->Frames(), before + 6);
}
