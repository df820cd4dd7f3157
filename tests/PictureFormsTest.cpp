// The whole program on a pseudo-terminal answering as kitty, as a sixel terminal, as one with
// neither, and not at all: the right kind of picture reaches it, and one key ends the run.
#include <gtest/gtest.h>

#include <string>

#include "CellScreen.h"
#include "FakeTerminal.h"
#include "FinalPicture.h"
#include "KittyScreen.h"
#include "ReferencePicture.h"
#include "RunPicture.h"
#include "SixelScreen.h"
#include "picture/Presenter.h"
#include "terminal/TerminalView.h"

using namespace kurvalina;

namespace {

const std::string kProgram = KURVALINA_EXE;

// What a run is expected to send, judged by the test from the output bytes alone; it is separate
// from the PictureForm that ChoosePictureForm returns.
enum class Form { Kitty, Sixel, Cells };

// A winsize lists rows before columns, then the pixel width and height, so this is 57 rows of 122
// columns. The WindowSize values further down put the columns first. Zero pixel fields mean the
// window size alone gives no cell size.
constexpr winsize kWideNoPixels{57, 122, 0, 0};
// 732 × 741 pixels, from which a cell of 6 × 13 can be divided out.
constexpr winsize kWideWithPixels{57, 122, 122 * 6, 57 * 13};
constexpr winsize kSmallNoPixels{24, 80, 0, 0};
// 720 × 432 pixels, so 9 × 18 per cell.
constexpr winsize kSmallWithPixels{24, 80, 80 * 9, 24 * 18};

// A positive answer to a graphics query with image id 31. The frame test below checks that
// pictures use another id.
const std::string kKittyOk = "\033_Gi=31;OK\033\\";

// Longer than any reply may grow, and nothing in it is a key.
std::string Garbage() {
    // Three well-formed but useless sequences: an OSC string of 20000 letters, a CSI with 400
    // fields of 4 ending in "c", and a DCS string of 600 digits. The middle one looks like an
    // attributes answer offering sixel but lacks the "?" after the bracket, so OnlyGarbage must
    // still end in text cells.
    std::string text = "\033]" + std::string(20000, 'x') + "\033\\\033[";
    for (int i = 0; i < 400; ++i) {
        text += "4;";
    }
    return text + "c\033P" + std::string(600, '4') + "\033\\";
}

struct FormCase {
    const char* name;
    std::string kittyReply, cellSizeReply, attributesReply;
    winsize size;
    Form form;
    // Left at 0 for text cells, where the test returns before it uses them.
    int cellWidth = 0, cellHeight = 0; // where the pixels are placed
};

// The cell size reply gives height before width: "6;20;9t" is a cell 9 wide and 20 high. In the
// attributes reply a field of exactly 4 means sixel, wherever it stands in the list; Attribute42
// guards against finding that digit inside a longer number. Both pixel protocols also need a cell
// size, so a terminal that has one but reveals no size gets text cells.
const FormCase kCases[] = {
    {"Kitty", kKittyOk, "\033[6;20;9t", "\033[?62;c", kWideNoPixels, Form::Kitty, 9, 20},
    {"KittyCellFromWindowSize", kKittyOk, "", "\033[?62;c", kWideWithPixels, Form::Kitty, 6, 13},
    {"KittyAndSixelPrefersKitty", kKittyOk, "", "\033[?62;4c", kWideWithPixels, Form::Kitty, 6, 13},
    {"Mlterm", "", "\033[6;22;10t", "\033[?63;1;2;3;4;6;7;15;18;22;29c", kWideNoPixels, Form::Sixel,
     10, 22},
    {"GarbageThenSixel", Garbage(), "\033[6;20;9t", "\033[?62;4c", kWideNoPixels, Form::Sixel, 9,
     20},
    {"XtermWithoutSixel", "", "", "\033[?64;1;2;6;9;15;16;17;18;21;22;28c", kSmallWithPixels,
     Form::Cells},
    {"Tmux", "", "", "\033[?1;2c", kSmallNoPixels, Form::Cells},
    {"Attribute42", "", "\033[6;20;9t", "\033[?63;1;42c", kSmallNoPixels, Form::Cells},
    {"KittyWithoutCellSize", kKittyOk, "", "\033[?62;c", kSmallNoPixels, Form::Cells},
    {"SixelWithoutCellSize", "", "", "\033[?62;4c", kSmallNoPixels, Form::Cells},
    {"NoAnswer", "", "", "", kSmallNoPixels, Form::Cells},
    {"OnlyGarbage", Garbage(), "", "", kSmallNoPixels, Form::Cells},
};

// Braille patterns, U+2800 to U+28FF, are E2 A0 to E2 A3 plus a third byte in UTF-8. Other
// symbols, box drawing among them, share the lead byte E2, so the second byte has to decide.
bool HasBraille(const std::string& out) {
    for (std::size_t i = out.find('\xe2'); i != std::string::npos; i = out.find('\xe2', i + 1)) {
        // A lead byte at the very end is harmless here, since indexing a const string at its size
        // yields a null character. The cast matters where char is signed: 0xa0 would otherwise
        // compare as a negative number.
        const unsigned char next = static_cast<unsigned char>(out[i + 1]);
        if (next >= 0xa0 && next <= 0xa3) {
            return true;
        }
    }
    return false;
}

// Counts commands that transmit and display an image (a=T). The support query (a=q) and deletions
// (a=d) are left out, so a terminal that was merely asked about the protocol does not count as
// having been sent a picture.
std::size_t KittyTransmissions(const std::string& out) {
    std::size_t n = 0;
    for (const KittyCommand& command : KittyCommands(out)) {
        n += command.Key("a") == "T";
    }
    return n;
}

// Where the cursor stood while the program waited: after the prompt.
CellScreen::Position PromptCursor(const CellScreen& text) {
    const std::string prompt = "Press any key to continue . . .";
    for (int row = 0; row < text.rows; ++row) {
        if (text.RowText(row) == prompt) {
            // Rows and columns count from 0 and the prompt has 31 characters, so the cursor is at
            // column 31, right after the last dot.
            return {row, static_cast<int>(prompt.size())};
        }
    }
    // ADD_FAILURE marks the test as failed but does not stop it, so the caller goes on with a
    // position that is off the screen.
    ADD_FAILURE() << "no prompt on the screen";
    return {-1, -1};
}

TEST(CellSizeOf, TakesThePlausibleSourceFirst) {
    struct SizeCase {
        const char* what;
        WindowSize size;
        int cellWidth, cellHeight, areaWidth, areaHeight; // as answered
        CellSize cell;
    };
    // The first case divides 800 × 900 by 100 × 50 to get 8 × 18, overruling both answers. In the
    // second, the answered 10 × 22 cells fill 360 × 352 of 368 × 372 pixels; the 8 × 20 left over
    // is less than a cell, so the answer stands, where plain division would give a height of 23.
    // Quotients such as 1 × 1 or 1 × 2 are rejected as implausible, and with no columns or rows
    // known an answered text area cannot be divided at all.
    const SizeCase cases[] = {
        {"window size first", {100, 50, 800, 900}, 9, 20, 900, 1000, {8, 18}},
        {"the answer where the window has part of a cell to spare",
         {36, 16, 368, 372},
         10,
         22,
         0,
         0,
         {10, 22}},
        {"a window with part of a cell to spare, no answer",
         {36, 16, 368, 372},
         0,
         0,
         0,
         0,
         {10, 23}},
        {"answer without pixel fields", {100, 50, 0, 0}, 9, 20, 0, 0, {9, 20}},
        {"answer over nonsense fields", {100, 50, 100, 50}, 9, 20, 0, 0, {9, 20}},
        {"text area as a last resort", {100, 50, 0, 0}, 0, 0, 900, 1000, {9, 20}},
        {"implausible answer", {100, 50, 0, 0}, 1, 3, 0, 0, {}},
        {"implausible area", {100, 50, 0, 0}, 0, 0, 100, 100, {}},
        {"nothing known", {0, 0, 0, 0}, 0, 0, 900, 1000, {}},
    };
    for (const SizeCase& c : cases) {
        TerminalCaps caps;
        caps.cellWidth = c.cellWidth;
        caps.cellHeight = c.cellHeight;
        caps.areaWidth = c.areaWidth;
        caps.areaHeight = c.areaHeight;
        const CellSize cell = CellSizeOf(caps, c.size);
        EXPECT_EQ(cell.width, c.cell.width) << c.what;
        EXPECT_EQ(cell.height, c.cell.height) << c.what;
    }
}

TEST(ChoosePictureForm, KittyThenSixelThenTextCells) {
    struct ChoiceCase {
        const char* what;
        bool answered, kitty, sixel;
        int cellWidth; // answered cell width (height is twice that); 0: none
        WindowSize size;
        PictureForm form;
    };
    // The second window has 9 × 18 pixels per cell, so it supplies a cell size even when the
    // terminal answers none.
    const WindowSize noPixels{80, 24, 0, 0}, pixels{80, 24, 720, 432};
    const ChoiceCase cases[] = {
        {"kitty", true, true, false, 9, noPixels, PictureForm::Kitty},
        {"kitty over sixel", true, true, true, 0, pixels, PictureForm::Kitty},
        {"kitty without DA1", false, true, false, 9, noPixels, PictureForm::Kitty},
        {"sixel", true, false, true, 0, pixels, PictureForm::Sixel},
        {"kitty, no cell size", true, true, false, 0, noPixels, PictureForm::Cells},
        {"sixel, no cell size", true, false, true, 0, noPixels, PictureForm::Cells},
        {"sixel, implausible cell", true, false, true, 1, noPixels, PictureForm::Cells},
        {"neither", true, false, false, 9, pixels, PictureForm::Cells},
        {"no answer", false, false, false, 0, pixels, PictureForm::Cells},
        {"nothing known", false, false, false, 0, {}, PictureForm::Cells},
    };
    for (const ChoiceCase& c : cases) {
        TerminalCaps caps;
        caps.answered = c.answered;
        caps.kitty = c.kitty;
        caps.sixel = c.sixel;
        caps.cellWidth = c.cellWidth;
        // An answered width of 0 leaves the height 0 too, so the cell size is wholly unknown; a
        // width of 1 gives 1 × 2, which is too small to be believed.
        caps.cellHeight = 2 * c.cellWidth;
        EXPECT_EQ(ChoosePictureForm(caps, c.size), c.form) << c.what;
    }
}

// The instantiated suite is called Terminals/PictureForms, so the plain TESTs below can use the
// name PictureForms without mixing two fixtures in one suite.
class PictureForms : public testing::TestWithParam<FormCase> {};

TEST_P(PictureForms, TheRightPictureReachesTheTerminalAndOneKeyEndsTheRun) {
    const FormCase& c = GetParam();
    FakeTerminal terminal;
    terminal.kittyReply = c.kittyReply;
    terminal.cellSizeReply = c.cellSizeReply;
    terminal.attributesReply = c.attributesReply;
    terminal.size = c.size;
    // The replies and the size must be set before this call, which plays the whole run and returns
    // what the program wrote.
    const FakeTerminal::Result run = terminal.Run(kProgram);

    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    // Together with the next check: one key press was enough, and nothing, such as the tail of a
    // long reply, stayed behind in the input.
    EXPECT_EQ(run.typedBeforeExit, 1);
    EXPECT_EQ(run.unreadInput, 0);

    const std::string& out = run.screen;
    // Each of the three marks is checked both ways, so a picture of the wrong kind fails the test
    // even if the right one is there as well.
    EXPECT_EQ(KittyTransmissions(out) > 0, c.form == Form::Kitty);
    EXPECT_EQ(out.find("\033P0;") != std::string::npos, c.form == Form::Sixel);
    EXPECT_EQ(HasBraille(out), c.form == Form::Cells);

    // What the text cells show is checked separately in the last test of this file.
    if (c.form == Form::Cells) {
        return;
    }
    // The same output is replayed twice: here for the text and the cursor, below for the pixels of
    // the picture.
    const CellScreen text =
        ReplayCells(out, c.size.ws_col, c.size.ws_row, c.cellWidth, c.cellHeight);
    const int side = ReferenceSide(c.size.ws_col, c.size.ws_row, c.cellWidth, c.cellHeight);
    if (c.form == Form::Kitty) {
        const KittyScreen screen = ReplayKitty(out, c.cellWidth, c.cellHeight, 700, 700);
        ASSERT_FALSE(screen.decodeFailed);
        EXPECT_EQ(CountWrongPixels([&](int x, int y) { return screen.At(x, y); },
                                   KittyScreen::kUntouched, side, c.cellWidth, c.cellHeight, text,
                                   PromptCursor(text), InTextCells::Hole),
                  0);
        // "cls" deleted the images before the first picture was placed.
        const std::size_t cls = out.find("\033[2J");
        // Both searches start at the screen clearing. If the deletion is absent, find returns
        // npos, the largest value, and the comparison fails as it should.
        const std::size_t deletion = out.find("\033_Ga=d", cls);
        EXPECT_LT(deletion, out.find("\033_Ga=T", cls));
    } else if (c.form == Form::Sixel) {
        const SixelScreen screen = ReplaySixel(out, c.cellWidth, c.cellHeight, 700, 700);
        ASSERT_FALSE(screen.decodeFailed) << screen.decodeError;
        // Comparing whole lists, rather than asking whether this one is empty, lets a failure
        // print the positions concerned.
        EXPECT_EQ(text.textCovered, std::vector<CellScreen::Position>{});
        EXPECT_EQ(CountWrongPixels([&](int x, int y) { return screen.At(x, y); },
                                   SixelScreen::kUntouched, side, c.cellWidth, c.cellHeight, text,
                                   PromptCursor(text), InTextCells::Anything),
                  0);
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, PictureForms, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FormCase>& info) {
                             // Names the test after its case, as in Mlterm, instead of a running
                             // number; gtest needs these names to be unique and free of spaces.
                             return info.param.name;
                         });

TEST(PictureForms, KittyFramesReplaceOneImageQuietlyOverTheTextWithoutMovingTheCursor) {
    FakeTerminal terminal;
    terminal.kittyReply = kKittyOk;
    terminal.cellSizeReply = "\033[6;20;9t";
    terminal.attributesReply = "\033[?62;c";
    terminal.size = kWideNoPixels;
    const FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_EQ(run.status, 0);

    const KittyScreen screen = ReplayKitty(run.screen, 9, 20, 700, 700);
    // With a single transmission the comparison of ids below would prove nothing.
    ASSERT_GE(screen.transmissions.size(), 2u) << "the black ground, then the picture";
    for (const KittyScreen::Transmission& t : screen.transmissions) {
        // Sending a picture under an id already in use replaces the old image, so frames do not
        // pile up in the terminal. The at() calls throw if a key is absent, which fails the test
        // as well.
        EXPECT_EQ(t.keys.at("i"), screen.transmissions.front().keys.at("i"));
        EXPECT_NE(t.keys.at("i"), "31") << "the query's id";
        // q=2 suppresses both success and error replies. A reply would arrive as input, where the
        // program is waiting for a key.
        EXPECT_EQ(t.keys.at("q"), "2");
        // C=1 tells the terminal to leave the cursor where it is after placing the image.
        EXPECT_EQ(t.keys.at("C"), "1");
        EXPECT_EQ(t.keys.count("z"), 0u) << "over the text: some terminals hide what lies under";
        EXPECT_EQ(t.row, 0);
        EXPECT_EQ(t.column, 0);
    }
    for (const KittyCommand& command : KittyCommands(run.screen)) {
        // The protocol's limit for the encoded data of one chunk.
        EXPECT_LE(command.payload.size(), 4096u);
        // The query is exempt because the program needs its answer.
        if (command.Key("a") != "q") {
            EXPECT_EQ(command.Key("q"), "2") << "every chunk stays quiet";
        }
        // Also once the run is over: kitty leaves pieces of old frames behind where an image
        // under the text scrolls with the shell's output.
        EXPECT_EQ(command.keys.count("z"), 0u) << "a=" << command.Key("a") << " under the text";
        EXPECT_NE(command.Key("a"), "p") << "the picture is left where it is";
    }
    // Each frame goes out between cursor save and restore.
    std::size_t at = 0;
    while ((at = run.screen.find("\033_Ga=T", at)) != std::string::npos) {
        // ESC 7 saves the cursor and ESC 8 restores it; an octal escape ends after three digits,
        // so the 7 and 8 are characters of their own. The nearest save before the frame is paired
        // with the first restore after it. Searching again from the save must find that same
        // restore, otherwise the cursor was already restored before the frame went out.
        const std::size_t saved = run.screen.rfind("\0337", at);
        const std::size_t restored = run.screen.find("\0338", at);
        ASSERT_NE(saved, std::string::npos);
        ASSERT_NE(restored, std::string::npos);
        EXPECT_EQ(run.screen.find("\0338", saved), restored) << "restored before the frame";
        // Moves past this frame, so the next search cannot find it again.
        at = restored;
    }
}

// The run's picture in an 80 × 24 terminal with neither protocol, read back as cells: 36 × 18
// cells (72 × 72 dots) from the 6th row down, below the text.
TEST(PictureForms, TextCellPictureShowsTheAxesAndBothCurvesBelowTheText) {
    FakeTerminal terminal;
    terminal.kittyReply.clear();
    terminal.attributesReply = "\033[?64;1;2;6;9;15;16;17;18;21;22;28c";
    terminal.size = kSmallNoPixels;
    const FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_EQ(run.status, 0);

    const CellScreen screen = ReplayCells(run.screen, 80, 24);
    // Scrolling would shift the rows, and the fixed row numbers below would no longer fit.
    EXPECT_EQ(screen.scrolled, 0);
    EXPECT_EQ(screen.unknown, std::vector<std::string>{});

    // The text on top stays readable.
    EXPECT_EQ(screen.RowText(0), "");
    // Searching backwards from position 0 tests for a prefix. The row holds the status of the last
    // sample, 349; each status line starts with a line break from the top row, which is why it
    // stands in row 1 and row 0 is blank.
    EXPECT_EQ(screen.RowText(1).rfind("u16XPos=349=X:4.985714", 0), 0u) << screen.RowText(1);
    EXPECT_EQ(screen.RowText(2), "Sinus soll nur den Wertebereich zeigen");
    EXPECT_EQ(screen.RowText(3), "Press any key to continue . . .");

    // Rows 5 to 22, which leaves row 23, the last one, free.
    constexpr int kTop = 5, kColumns = 36, kRows = 18;
    // Red comes first here, unlike the surface palette, where yellow is 0x00FFFF.
    constexpr std::uint32_t kYellow = 0xFFFF00, kMagenta = 0xFF00FF, kWhite = 0xFFFFFF;
    // The picture is braille on black everywhere, nothing of it outside its area.
    for (int r = 0; r < 24; ++r) {
        for (int c = 0; c < 80; ++c) {
            const CellScreen::Cell& cell = screen.At(r, c);
            const bool inside = r >= kTop && r < kTop + kRows && c < kColumns;
            // A braille cell with no dots lit is still a three-byte character, so the empty parts
            // of the picture count as braille too.
            const bool braille = cell.text.size() == 3 && cell.text[0] == '\xe2';
            EXPECT_EQ(braille, inside) << "row " << r << " column " << c;
            if (inside) {
                EXPECT_EQ(cell.background, 0u) << "row " << r << " column " << c;
            }
        }
    }

    struct Expected {
        const char* what;
        int row, column; // in the picture
        std::uint32_t colour;
        // One bit per dot, as in the low byte of the code point: 0x09 is the top pair of dots,
        // 0x47 the whole left column.
        int dots; // these braille dots at least are lit
        bool exact;
    };
    // The positions follow from scaling 700 pixels to 72 dots, two across and four down per cell.
    // The axes at pixel 350 land on dot 350 * 72 / 700 = 36, which is the left half of column 18
    // and the top of row 9. The sine's lowest point, pixel (175, 699), becomes dot (18, 71):
    // column 9, row 17, bottom left, 0x40.
    const Expected cells[] = {
        {"horizontal axis, left", 9, 2, kYellow, 0x09, true},
        {"horizontal axis, right", 9, 33, kYellow, 0x09, true},
        {"vertical axis, top", 2, 18, kMagenta, 0x47, true},
        {"vertical axis, bottom", 15, 18, kMagenta, 0x47, true},
        {"sine at its highest", 0, 27, kWhite, 0x01, false},
        {"sine at its lowest", 17, 9, kWhite, 0x40, false},
        {"logistic, rising", 3, 20, kWhite, 0x80, false},
        {"logistic, flat at the top", 1, 34, kWhite, 0x20, false},
        {"empty", 12, 30, 0, 0, true},
    };
    for (const Expected& e : cells) {
        const CellScreen::Cell& cell = screen.At(kTop + e.row, e.column);
        ASSERT_EQ(cell.text.size(), 3u) << e.what;
        // Rebuilds the dot byte from UTF-8: its top two bits sit in the second byte, the lower six
        // in the third. E2 A1 87 gives 0x40 | 0x07 = 0x47.
        const int dots = ((cell.text[1] & 0x03) << 6) | (cell.text[2] & 0x3f);
        if (e.exact) {
            EXPECT_EQ(dots, e.dots) << e.what;
        } else {
            // A curve may light neighbouring dots in the same cell, so here the expected dot must
            // be lit and others are allowed.
            EXPECT_EQ(dots & e.dots, e.dots) << e.what;
        }
        // With no dots lit the foreground colour is invisible, so it is not compared.
        if (dots != 0) {
            EXPECT_EQ(cell.foreground, e.colour) << e.what;
        }
    }
}

} // namespace
