// Which cells the program's text has written, followed through what it prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/TextCells.h"

using namespace kurvalina;

namespace {

// A screen of 10 × 4 cells: '#' written, '.' not.
std::vector<std::string> Grid(const TextCells& cells) {
    // The loop bounds are the size the tests pass to Resize(10, 4); a test at another size would
    // need other bounds here, or the expected rows would not line up.
    std::vector<std::string> rows;
    for (int r = 0; r < 4; ++r) {
        std::string row;
        for (int c = 0; c < 10; ++c) {
            row += cells.Written(r, c) ? '#' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

// One case: the bytes fed to an empty screen, the picture Grid must give and where the cursor must
// end. The bytes come from a literal, so they would end at a NUL inside it.
struct FeedCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> written;
    // Counted from 0, while the escape sequences count from 1: after "\033[3G" the column is 2. A
    // character put in the last column leaves column 9, not 10, as the wrap waits for the next
    // character.
    int row, column; // the cursor afterwards
};

// The long line traced: "\033[2;8H" puts the cursor on row 1, column 7, so 3 of the 31 characters
// fit there, then 10, 10 and 8 on the rows after. That needs a fifth row, so the screen scrolls by
// one and the first 3 end up on row 0.
const FeedCase kFeeds[] = {
    {"plain text", "ab", {"##........", "..........", "..........", ".........."}, 0, 2},
    {"the run's status line: row 0 blanked, the status one row down",
     "\033[0d\033[1G     \033[0d\033[1G\r\nu16X",
     {"#####.....", "####......", "..........", ".........."},
     1,
     4},
    {"the note and the prompt after it",
     "\n\rSinus\n\r\aPress",
     {"..........", "#####.....", "#####.....", ".........."},
     2,
     5},
    {"the last column leaves the cursor there",
     "0123456789",
     {"##########", "..........", "..........", ".........."},
     0,
     9},
    {"the next character wraps",
     "0123456789A",
     {"##########", "#.........", "..........", ".........."},
     1,
     1},
    {"a long line wraps more than once from the middle of a line, and scrolls",
     "\033[2;8H0123456789ABCDEFGHIJKLMNOPQRSTU",
     {".......###", "##########", "##########", "########.."},
     3,
     8},
    {"a wrap left pending by one line is taken by the next",
     "0123456789\033[0mAB\xc3\xbc",
     {"##########", "###.......", "..........", ".........."},
     1,
     3},
    {"a carriage return cancels the wrap",
     "0123456789\rX",
     {"##########", "..........", "..........", ".........."},
     0,
     1},
    {"line feeds at the bottom scroll",
     "a\nb\nc\nd\ne",
     {".#........", "..#.......", "...#......", "....#....."},
     3,
     5},
    {"wrapping at the bottom scrolls",
     "\033[4;1H0123456789x",
     {"..........", "..........", "##########", "#........."},
     3,
     1},
    {"erase to the end of the line",
     "abcdef\033[3G\033[K",
     {"##........", "..........", "..........", ".........."},
     0,
     2},
    {"erase to the start of the line",
     "abcdef\033[3G\033[1K",
     {"...###....", "..........", "..........", ".........."},
     0,
     2},
    {"erase the line",
     "abc\r\nabcdef\033[2K",
     {"###.......", "..........", "..........", ".........."},
     1,
     6},
    {"erase below",
     "abc\r\nabcdef\r\nxy\033[2;3H\033[J",
     {"###.......", "##........", "..........", ".........."},
     1,
     2},
    {"erase above",
     "abc\r\nabcdef\r\nxy\033[2;3H\033[1J",
     {"..........", "...###....", "##........", ".........."},
     1,
     2},
    {"erase all keeps the cursor",
     "abc\r\nabcdef\033[2J",
     {"..........", "..........", "..........", ".........."},
     1,
     6},
    {"title, sixel image and kitty command are not text",
     "\033]2;Kurvalina\033\\\033P0;1;0q\"1;1;6;13#0!6~\033\\\033_Ga=T,q=2;AAAA\033\\ab",
     {"##........", "..........", "..........", ".........."},
     0,
     2},
    {"a string ended by BEL",
     "\033]0;title\ax",
     {"#.........", "..........", "..........", ".........."},
     0,
     1},
    {"modes, colours and window operations move nothing",
     "\033[?25l\033[0m\033[38;2;192;192;192;48;2;0;0;0m\033[22;0t\033[8;58;123tx",
     {"#.........", "..........", "..........", ".........."},
     0,
     1},
    {"cursor position, then back to the saved one",
     "\0337\033[3;4Hx\0338y",
     {"#.........", "..........", "...#......", ".........."},
     0,
     1},
    {"relative moves",
     "\033[3;3H\033[A\033[2C\033[Dx\033[Bz",
     {"..........", "...#......", "....#.....", ".........."},
     2,
     5},
    {"UTF-8 characters take one cell each",
     "\xc3\xbc\xe2\x82\xac\xf0\x9f\x98\x80x",
     {"####......", "..........", "..........", ".........."},
     0,
     4},
    {"backspace and tab",
     "ab\bc\tx",
     {"##......#.", "..........", "..........", ".........."},
     0,
     9},
    {"reverse index, index and next line",
     "\033[2;1Ha\033Mb\033Dc\033Ed",
     {".#........", "#.#.......", "#.........", ".........."},
     2,
     1},
    {"a full reset", "abc\033c", {"..........", "..........", "..........", ".........."}, 0, 0},
    {"moves stop at the edges",
     "\033[99;99Hx\033[99Ay\033[99Dz",
     {"#........#", "..........", "..........", ".........#"},
     0,
     1},
};

class TextCellsFeed : public testing::TestWithParam<FeedCase> {};

TEST_P(TextCellsFeed, FollowsTheWrittenCellsAndTheCursor) {
    const FeedCase& c = GetParam();
    // The suite is instantiated without a name generator, so its cases are only numbered; this
    // puts the description into a failure's message.
    SCOPED_TRACE(c.what);
    TextCells cells;
    cells.Resize(10, 4);
    cells.Feed(c.bytes);
    EXPECT_EQ(Grid(cells), c.written);
    EXPECT_EQ(cells.CursorRow(), c.row);
    EXPECT_EQ(cells.CursorColumn(), c.column);

    // In pieces of any size, the same.
    for (std::size_t piece = 1; piece <= 3; ++piece) {
        // A new screen for each piece size, so that nothing written in the round before can hide a
        // missing cell.
        TextCells split;
        split.Resize(10, 4);
        // Stepping only while `at` is below the size keeps substr in range, and substr shortens
        // the last piece itself: 5 bytes in pieces of 3 are fed as 3 and 2.
        for (std::size_t at = 0; at < c.bytes.size(); at += piece) {
            // Pieces of one byte cut through every escape sequence and UTF-8 character, so a
            // half-read one has to be kept between calls: \xe2, \x82 and \xac fed one by one must
            // still fill a single cell.
            split.Feed(std::string_view(c.bytes).substr(at, piece));
        }
        EXPECT_EQ(Grid(split), c.written) << "in pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Bytes, TextCellsFeed, testing::ValuesIn(kFeeds));

TEST(TextCells, AShownCursorCountsAsWrittenAndChangesTheVersion) {
    TextCells cells;
    cells.Resize(10, 4);
    cells.Feed("ab");
    // Taken after the text, so that the difference below can come only from showing the cursor,
    // which stands on row 0, column 2 after "ab".
    const std::uint64_t version = cells.Version();
    EXPECT_FALSE(cells.Written(0, 2));
    cells.ShowCursor(true);
    EXPECT_TRUE(cells.Written(0, 2));
    EXPECT_NE(cells.Version(), version);
    cells.ShowCursor(false);
    // Showing the cursor must not mark its cell for good: once hidden, the cell is unwritten
    // again.
    EXPECT_FALSE(cells.Written(0, 2));
}

TEST(TextCells, VersionChangesOnlyWhenACellDoes) {
    TextCells cells;
    cells.Resize(10, 4);
    cells.Feed("abc");
    std::uint64_t version = cells.Version();
    // Other letters, a colour reset and cursor moves leave the version alone, as it follows which
    // cells are written and not what they hold. The final "\033[H" also puts the cursor on column
    // 0 for the erase that follows.
    cells.Feed("\r\033[0mxyz\033[H"); // the same cells written again
    EXPECT_EQ(cells.Version(), version);
    cells.Feed("\033[K");
    EXPECT_NE(cells.Version(), version);
    // Taken anew before the next step; compared with the older value, a needless change could go
    // unnoticed.
    version = cells.Version();
    cells.Feed("\033[2;1H\033[K"); // nothing there to erase
    EXPECT_EQ(cells.Version(), version);
    // Row 2, column 3 counted from 0, the cell that must be unwritten after Clear.
    cells.Feed("\033[3;4Hq");
    EXPECT_NE(cells.Version(), version);
    version = cells.Version();
    cells.Clear();
    EXPECT_FALSE(cells.Written(2, 3));
    EXPECT_EQ(cells.CursorRow(), 0);
    EXPECT_NE(cells.Version(), version);
}

TEST(TextCells, RectsJoinRunsOfWrittenCellsAcrossRowsAndKeepToTheArea) {
    TextCells cells;
    cells.Resize(10, 4);
    // Columns 0 to 2 on rows 0 and 1 have the same run and join into one rectangle, 3 × 6 = 18
    // wide and 2 × 13 = 26 high. Row 2 has two runs, columns 0 to 1 and 3 to 4, so pixels 0 to 12
    // and 18 to 30.
    cells.Feed("abc\r\nabc\r\nab\033[Cde"); // a blank written counts, a cell stepped over not
    // Cells of 6 × 13 pixels.
    EXPECT_EQ(cells.Rects(6, 13, {0, 0, 60, 52}),
              (std::vector<PixelRect>{{0, 0, 18, 26}, {0, 26, 12, 39}, {18, 26, 30, 39}}));
    // Only what lies in the area, cut to it.
    EXPECT_EQ(cells.Rects(6, 13, {7, 20, 60, 30}),
              (std::vector<PixelRect>{{7, 20, 18, 26}, {7, 26, 12, 30}, {18, 26, 30, 30}}));
    // Right edges are exclusive: the last run ends at 5 × 6 = 30, just where this area begins, so
    // nothing is shared.
    EXPECT_EQ(cells.Rects(6, 13, {30, 0, 60, 52}), std::vector<PixelRect>{});
    // A cell width of 0, as when the size is not known, gives an empty list.
    EXPECT_EQ(cells.Rects(0, 13, {0, 0, 60, 52}), std::vector<PixelRect>{});
}

} // namespace
