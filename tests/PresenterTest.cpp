// Which frames reach the terminal, where they are placed, what they cover and what they leave to
// the text.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CellScreen.h"
#include "KittyScreen.h"
#include "ReferencePicture.h"
#include "SixelScreen.h"
#include "picture/KittyEncoder.h"
#include "picture/Presenter.h"
#include "terminal/TerminalView.h"

using namespace kurvalina;

namespace {

constexpr int kCellWidth = 6, kCellHeight = 13;

// The rules the program gives a terminal that answered so; under tmux, a client that shows sixel.
PictureRules RulesFor(const TerminalCaps& caps) {
    return ViewOf({}, caps, {80, 24, 480, 312},
                  {[] { return std::optional<std::string>("sixel 6 13"); },
                   [] { return std::vector<FontMapEntry>{}; }})
        .rules;
}

// 6 × 13 pixel cells.
WindowSize Cells(int columns, int rows) {
    return {columns, rows, columns * kCellWidth, rows * kCellHeight};
}

class PresenterTest : public testing::Test {
  protected:
    void Start(PictureForm form, const TerminalCaps& caps = {}, PictureRules rules = {}) {
        text_.Resize(size_.columns, size_.rows);
        presenter_ = std::make_unique<Presenter>(
            form, caps, surface_, text_, [this](std::string_view bytes) { sent_ += bytes; },
            [this] {
                ++sizeAsked_;
                return size_;
            },
            [] {}, rules);
    }

    // Text the program prints: it reaches the terminal in order with the frames.
    void Print(std::string_view text) {
        text_.Feed(text);
        sent_ += text;
    }

    std::string Sent() {
        std::string all;
        all.swap(sent_);
        return all;
    }

    // Both diagonals across the whole drawing surface, in two colours.
    void DrawCross() {
        for (int i = 0; i < 700; ++i) {
            surface_.Set(i, i, 0xFFFFFF);
            surface_.Set(699 - i, i, 0x00FFFF);
        }
    }

    // The surface as a window with room for `side` pixels shows it, 0xRRGGBB row by row.
    std::vector<std::uint32_t> Expected(int side) {
        const ReferenceImage fitted = ReferenceFit(surface_, side);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                pixels.push_back(fitted.Shown(x, y));
            }
        }
        return pixels;
    }

    PixelSurface surface_;
    TextCells text_;
    WindowSize size_ = Cells(80, 24);
    int sizeAsked_ = 0;
    std::string sent_;
    std::unique_ptr<Presenter> presenter_;
};

// Where no picture fits, drawing costs nothing: frames keep their pace, so the picture is not
// fitted again (nor the window looked at) for every pixel, and nothing is sent.
TEST_F(PresenterTest, InAOneRowWindowDrawingKeepsThePaceAndSendsNothing) {
    for (const PictureForm form : {PictureForm::Sixel, PictureForm::Kitty}) {
        size_ = Cells(80, 1);
        Start(form);
        presenter_->Cleared();
        Sent();
        sizeAsked_ = 0;
        for (int i = 0; i < 2000; ++i) {
            surface_.Set(i % 700, i / 7, 0xFFFFFF);
            presenter_->Changed();
        }
        EXPECT_EQ(Sent(), "");
        EXPECT_LT(sizeAsked_, 100) << "a frame tried for every pixel";
    }
}

TEST_F(PresenterTest, ClearedScreenGetsTheWholeFittedPictureBlackAboveTheLastRow) {
    Start(PictureForm::Sixel);
    presenter_->Cleared();
    // 80 columns of 6 pixels, 23 rows of 13 (the last row left free so nothing scrolls): 299.
    const SixelScreen screen = ReplaySixel(Sent(), kCellWidth, kCellHeight, 700, 700);
    ASSERT_FALSE(screen.decodeFailed) << screen.decodeError;
    ASSERT_EQ(screen.placements.size(), 1u);
    EXPECT_EQ(screen.headers.front(), "0;1;0");
    for (int y = 0; y < 700; y += 3) {
        for (int x = 0; x < 700; x += 3) {
            const std::uint32_t want = x < 299 && y < 299 ? 0u : SixelScreen::kUntouched;
            ASSERT_EQ(screen.At(x, y), want) << x << "," << y;
        }
    }
}

// The run's text as it prints it while drawing: the status line blanked, then written again
// one row down, and frames in between.
TEST_F(PresenterTest, NoSixelImageCoversAWrittenTextCellAndTheRestOfThePictureArrives) {
    for (const WindowSize size : {Cells(80, 24), Cells(122, 57)}) {
        SCOPED_TRACE(size.columns);
        const int side = ReferenceSide(size.columns, size.rows, kCellWidth, kCellHeight);
        surface_.Clear();
        text_.Clear();
        size_ = size;
        Start(PictureForm::Sixel);
        presenter_->Cleared();
        for (int i = 0; i < 700; ++i) {
            surface_.Set(i, i, 0xFFFFFF);
            surface_.Set(699 - i, i, 0x00FFFF);
            surface_.Set(i, 5, 0xFF00FF); // in the rows of the text
            if (i % 100 == 0) {
                Print("\033[0d\033[1G" + std::string(30, ' ') + "\033[0d\033[1G\r\nu16XPos=" +
                      std::to_string(i - 350) + "=X:-5.000000    ply1.000000=Y:0.5   ");
                std::this_thread::sleep_for(std::chrono::milliseconds(35)); // a frame is due
            }
            presenter_->Changed();
        }
        Print("\n\rSinus soll nur den Wertebereich zeigen");
        presenter_->Finish();
        Print("\n\r\aPress any key to continue . . .");
        text_.ShowCursor(true);
        presenter_->Refresh();
        const std::string out = Sent();

        const CellScreen cells = ReplayCells(out, size.columns, size.rows, kCellWidth, kCellHeight);
        EXPECT_GT(cells.sixelImages, 3);
        EXPECT_EQ(cells.textCovered, std::vector<CellScreen::Position>{});
        EXPECT_EQ(cells.RowText(1).rfind("u16XPos=250=X:", 0), 0u) << cells.RowText(1);
        EXPECT_EQ(cells.RowText(2), "Sinus soll nur den Wertebereich zeigen");

        // Every pixel outside the text cells shows the picture.
        const std::vector<std::uint32_t> expected = Expected(side);
        const SixelScreen screen = ReplaySixel(out, kCellWidth, kCellHeight, 700, 700);
        ASSERT_FALSE(screen.decodeFailed) << screen.decodeError;
        int wrong = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                if (text_.Written(y / kCellHeight, x / kCellWidth)) {
                    continue;
                }
                if (screen.At(x, y) != expected[static_cast<std::size_t>(y) * side + x] &&
                    ++wrong <= 3) {
                    ADD_FAILURE() << x << "," << y << " " << std::hex << screen.At(x, y);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The run as tmux 3.5 sees it: every frame lies below the text rows, whole, so no text is ever
// written over an image nor an image over text, and the last image, the whole picture, stays.
TEST_F(PresenterTest, UnderTmuxTheLastImageIsTheWholePictureBelowTheTextAndTmuxKeepsIt) {
    TerminalCaps tmux;
    tmux.answered = tmux.sixel = true;
    tmux.version = "tmux 3.5a";
    PictureRules rules = RulesFor(tmux);
    rules.frameInterval = std::chrono::milliseconds(1); // many frames due: the cap must hold
    // Below the 5 text rows and above the last row, whole sixel rows: 18 rows of cells, 234
    // pixels; where 56 rows would hold more than 700, 54 rows, 696 pixels.
    struct SizeCase {
        WindowSize size;
        int side;
    };
    for (const auto& [size, side] : {SizeCase{Cells(80, 24), 234}, SizeCase{Cells(122, 62), 696}}) {
        SCOPED_TRACE(size.columns);
        surface_.Clear();
        text_.Clear();
        size_ = size;
        Start(PictureForm::Sixel, tmux, rules);
        Print("\033[H\033[2J");
        presenter_->Cleared();
        for (int i = 0; i < 700; ++i) {
            surface_.Set(i, i, 0xFFFFFF);
            surface_.Set(699 - i, i, 0x00FFFF);
            if (i % 50 == 0) {
                Print("\033[1;2H" + std::string(30, ' ') + "\033[1;2H\r\nu16XPos=" +
                      std::to_string(i - 350) + "=X:-5.000000    ply1.000000=Y:0.5   ");
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            presenter_->Changed();
        }
        Print("\n\rSinus soll nur den Wertebereich zeigen");
        presenter_->Finish();
        Print("\n\r\aPress any key to continue . . .");
        text_.ShowCursor(true);
        presenter_->Refresh();
        Print("\n$ ");
        const std::string out = Sent();

        const CellScreen cells = ReplayCells(out, size.columns, size.rows, kCellWidth, kCellHeight);
        ASSERT_GE(cells.images.size(), 2u);
        EXPECT_LE(cells.images.size(), 4u) << "tmux keeps 10 images over all panes";
        for (const CellScreen::Image& image : cells.images) {
            EXPECT_EQ(image.row, 5);
            EXPECT_EQ(image.column, 0);
            EXPECT_EQ(image.rows, (side + kCellHeight - 1) / kCellHeight);
            EXPECT_EQ(image.columns, (side + kCellWidth - 1) / kCellWidth);
        }
        EXPECT_FALSE(cells.images.back().dropped);
        EXPECT_EQ(cells.textCovered, std::vector<CellScreen::Position>{});
        EXPECT_EQ(cells.RowText(1).rfind("u16XPos=300=X:", 0), 0u) << cells.RowText(1);
        EXPECT_EQ(cells.RowText(2), "Sinus soll nur den Wertebereich zeigen");
        EXPECT_EQ(cells.RowText(3), "Press any key to continue . . .");

        // The last image alone shows the whole picture.
        const std::size_t last = out.rfind("\033P");
        const SixelScreen screen = ReplaySixel(out.substr(out.rfind("\0337", last)), kCellWidth,
                                               kCellHeight, 700, 700 + 5 * kCellHeight);
        ASSERT_FALSE(screen.decodeFailed) << screen.decodeError;
        const std::vector<std::uint32_t> expected = Expected(side);
        int wrong = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                if (screen.At(x, y + 5 * kCellHeight) !=
                        expected[static_cast<std::size_t>(y) * side + x] &&
                    ++wrong <= 3) {
                    ADD_FAILURE() << x << "," << y;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// tmux drops its images whenever the pane's size changes, even where the picture's side stays.
TEST_F(PresenterTest, UnderTmuxAnyResizeBringsTheWholePictureBackAndNothingElse) {
    TerminalCaps tmux;
    tmux.answered = tmux.sixel = true;
    tmux.version = "tmux 3.5a";
    size_ = Cells(80, 24);
    Start(PictureForm::Sixel, tmux, RulesFor(tmux));
    DrawCross();
    presenter_->Finish();
    Sent();
    presenter_->Refresh();
    EXPECT_EQ(Sent(), "") << "the same size: the picture is still there";

    // Wider (the side is set by the rows), then shorter (a smaller side: of the 14 rows of cells
    // below the text, tmux keeps a picture pixel for pixel in 13), then the same again.
    struct SizeCase {
        WindowSize size;
        int side;
    };
    for (const auto& [size, side] :
         {SizeCase{Cells(100, 24), 234}, SizeCase{Cells(100, 20), 168}}) {
        size_ = size;
        presenter_->Refresh();
        const std::string out = Sent();
        const CellScreen cells = ReplayCells(out, size.columns, size.rows, kCellWidth, kCellHeight);
        ASSERT_EQ(cells.images.size(), 1u) << size.columns << "x" << size.rows;
        EXPECT_EQ(cells.images[0].row, 5);
        EXPECT_EQ(cells.images[0].rows, (side + kCellHeight - 1) / kCellHeight);
        presenter_->Refresh();
        EXPECT_EQ(Sent(), "");
    }
}

// tmux encodes every image again for its client, scaled from the rows of cells it covers to the
// whole sixel rows those hold: under tmux the side is one it passes on pixel for pixel; directly
// on a terminal it is all the room there is.
TEST_F(PresenterTest, UnderTmuxThePictureIsASideTmuxKeepsAndElsewhereAllTheRoom) {
    struct SideCase {
        const char* what;
        WindowSize size;
        int direct, underTmux;
    };
    const SideCase cases[] = {
        {"rows give 43 x 13 = 559 under tmux", Cells(110, 49), 624, 558},
        {"rows give 19 x 13 = 247 under tmux", Cells(80, 25), 312, 246},
        {"rows give 8 x 13 = 104 under tmux", Cells(60, 14), 169, 90},
        {"rows give 18 x 13 = 234, whole sixel rows", Cells(80, 24), 299, 234},
        {"room for more than 700", Cells(122, 62), 700, 696},
        {"columns of 7 pixels set the side", {50, 62, 350, 62 * kCellHeight}, 350, 324},
        {"cells of 12 pixels hold whole sixel rows", {79, 60, 474, 720}, 474, 474},
        {"room for 5 pixels only", {1, 8, 5, 8 * kCellHeight}, 5, 0},
    };
    TerminalCaps tmux;
    tmux.answered = tmux.sixel = true;
    tmux.version = "tmux 3.5a";
    for (const SideCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool underTmux : {false, true}) {
            SCOPED_TRACE(underTmux ? "under tmux" : "direct");
            const TerminalCaps caps = underTmux ? tmux : TerminalCaps{};
            const int side = underTmux ? c.underTmux : c.direct;
            const int cellHeight = c.size.height / c.size.rows;
            const int top = underTmux ? 5 * cellHeight : 0;
            surface_.Clear();
            size_ = c.size;
            Start(PictureForm::Sixel, caps, RulesFor(caps));
            DrawCross();
            presenter_->Finish();
            const std::string out = Sent();
            if (side == 0) {
                EXPECT_EQ(out, "");
                continue;
            }
            const SixelScreen screen =
                ReplaySixel(out, c.size.width / c.size.columns, cellHeight, 700, 700 + top);
            ASSERT_FALSE(screen.decodeFailed) << screen.decodeError;
            ASSERT_EQ(screen.placements.size(), 1u);
            EXPECT_EQ(screen.placements[0].width, side);
            EXPECT_EQ(screen.placements[0].height, side);
            const std::vector<std::uint32_t> expected = Expected(side);
            int wrong = 0;
            for (int y = 0; y < 700; ++y) {
                for (int x = 0; x < 700; ++x) {
                    const std::uint32_t want =
                        x < side && y < side ? expected[static_cast<std::size_t>(y) * side + x]
                                             : SixelScreen::kUntouched;
                    if (screen.At(x, y + top) != want && ++wrong <= 3) {
                        ADD_FAILURE() << x << "," << y;
                    }
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST_F(PresenterTest, AResizedWindowGetsTheWholePictureAgainAtItsNewSide) {
    Start(PictureForm::Sixel);
    presenter_->Cleared();
    DrawCross();
    presenter_->Finish();
    Sent();
    presenter_->Refresh();
    EXPECT_EQ(Sent(), "") << "the same window: nothing to send again";

    // Where the window shrinks, what it still shows of the larger picture before turns black.
    struct ResizeCase {
        WindowSize size;
        int side;
        int staleWidth, staleHeight; // of the earlier picture, as far as the window shows it
    };
    for (const ResizeCase c :
         {ResizeCase{Cells(122, 57), 700, 0, 0}, ResizeCase{Cells(40, 30), 240, 240, 377},
          ResizeCase{Cells(80, 24), 299, 0, 0}}) {
        size_ = c.size;
        const std::vector<std::uint32_t> expected = Expected(c.side);
        presenter_->Refresh();
        const std::string frame = Sent();
        const SixelScreen screen = ReplaySixel(frame, kCellWidth, kCellHeight, 700, 700);
        ASSERT_FALSE(screen.decodeFailed) << screen.decodeError;
        int wrong = 0;
        for (int y = 0; y < 700; ++y) {
            for (int x = 0; x < 700; ++x) {
                const bool stale = x < c.staleWidth && y < c.staleHeight;
                const std::uint32_t want = x < c.side && y < c.side
                                               ? expected[static_cast<std::size_t>(y) * c.side + x]
                                           : stale ? 0x000000u
                                                   : SixelScreen::kUntouched;
                if (screen.At(x, y) != want && ++wrong <= 3) {
                    ADD_FAILURE() << "side " << c.side << " at " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "side " << c.side;
    }
}

// After a stop the terminal may have dropped any part of what was sent: the picture goes out
// whole again, in every form.
TEST_F(PresenterTest, ALostPictureIsSentWholeAgain) {
    for (const PictureForm form : {PictureForm::Sixel, PictureForm::Kitty, PictureForm::Cells}) {
        SCOPED_TRACE(static_cast<int>(form));
        surface_.Clear();
        Start(form);
        presenter_->Cleared();
        DrawCross();
        presenter_->Finish();
        const std::string whole = Sent();
        presenter_->Refresh();
        EXPECT_EQ(Sent(), "") << "nothing lost: nothing to send again";
        presenter_->Lost();
        presenter_->Refresh();
        const std::string again = Sent();
        EXPECT_NE(again, "");
        if (form == PictureForm::Sixel) {
            const SixelScreen screen = ReplaySixel(again, kCellWidth, kCellHeight, 700, 700);
            ASSERT_FALSE(screen.decodeFailed) << screen.decodeError;
            const std::vector<std::uint32_t> expected = Expected(299);
            int wrong = 0;
            for (int y = 0; y < 299; ++y) {
                for (int x = 0; x < 299; ++x) {
                    wrong += screen.At(x, y) != expected[static_cast<std::size_t>(y) * 299 + x];
                }
            }
            EXPECT_EQ(wrong, 0);
        } else if (form == PictureForm::Cells) {
            // Every cell of the picture: on a blank screen it shows what the first time did (the
            // colour of a cell without dots does not matter).
            const CellScreen first = ReplayCells(whole, 80, 24, kCellWidth, kCellHeight);
            const CellScreen alone = ReplayCells(again, 80, 24, kCellWidth, kCellHeight);
            int wrong = 0;
            for (std::size_t i = 0; i < first.cells.size(); ++i) {
                const bool dots = first.cells[i].text != "\u2800";
                wrong += first.cells[i].text != alone.cells[i].text ||
                         first.cells[i].background != alone.cells[i].background ||
                         (dots && first.cells[i].foreground != alone.cells[i].foreground);
            }
            EXPECT_EQ(wrong, 0) << "cells not sent again";
        }
    }
}

TEST_F(PresenterTest, AWindowWithoutRoomGetsNoPicture) {
    size_ = Cells(80, 1);
    Start(PictureForm::Sixel);
    presenter_->Cleared();
    DrawCross();
    presenter_->Finish();
    EXPECT_EQ(Sent(), "");
}

TEST_F(PresenterTest, WhileDrawingSixelFramesArePacedAndCarryTheChangedCellsOnly) {
    size_ = Cells(122, 57);
    Start(PictureForm::Sixel);
    presenter_->Cleared();
    Sent();
    surface_.Set(100, 50, 0xFFFFFF);
    presenter_->Changed();
    EXPECT_EQ(Sent(), "") << "a frame right after the last one";

    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    surface_.Set(103, 52, 0xFFFFFF);
    presenter_->Changed();
    const std::string frame = Sent();
    // The changed area (100..103, 50..52) widened to whole cells: columns 16–17, rows 3–4
    // (zero-based).
    EXPECT_EQ(frame.rfind("\0337\033[4;17H\033P0;1;0q\"1;1;12;26", 0), 0u) << frame;
    SixelScreen screen = ReplaySixel(frame, kCellWidth, kCellHeight, 700, 700);
    ASSERT_FALSE(screen.decodeFailed) << screen.decodeError;
    EXPECT_EQ(screen.At(100, 50), 0xFFFFFFu);
    EXPECT_EQ(screen.At(103, 52), 0xFFFFFFu);
    EXPECT_EQ(screen.At(101, 50), 0u);
    EXPECT_EQ(screen.At(102, 39), 0u);
    EXPECT_EQ(screen.At(107, 64), 0u);
    EXPECT_EQ(screen.At(108, 50), SixelScreen::kUntouched);
    EXPECT_EQ(screen.At(95, 50), SixelScreen::kUntouched);
    EXPECT_EQ(screen.At(100, 65), SixelScreen::kUntouched);
    EXPECT_EQ(presenter_->Frames(), 2u);
}

TEST_F(PresenterTest, APauseInTheDrawingSendsWhatChangedAtOnceAndNothingWhenNothingDid) {
    size_ = Cells(122, 57);
    Start(PictureForm::Sixel);
    presenter_->Cleared();
    Sent();
    presenter_->Settle();
    EXPECT_EQ(Sent(), "") << "nothing changed since the last frame";

    surface_.Set(100, 50, 0xFFFFFF);
    presenter_->Changed();
    ASSERT_EQ(Sent(), "") << "a frame right after the last one";
    presenter_->Settle();
    const std::string frame = Sent();
    SixelScreen screen = ReplaySixel(frame, kCellWidth, kCellHeight, 700, 700);
    ASSERT_FALSE(screen.decodeFailed) << screen.decodeError;
    EXPECT_EQ(screen.At(100, 50), 0xFFFFFFu);
    EXPECT_EQ(screen.At(95, 50), SixelScreen::kUntouched) << "the changed cells only";

    presenter_->Settle();
    EXPECT_EQ(Sent(), "") << "sent already";
}

// The fitted picture as a kitty terminal shows it: transparent exactly at the cells the text has
// written and where nothing is drawn, the drawn pixels elsewhere.
void ExpectHolesAtText(const KittyScreen& screen, const TextCells& text,
                       const std::vector<std::uint32_t>& picture, int side) {
    int wrong = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const bool hole = text.Written(y / kCellHeight, x / kCellWidth);
            const std::uint32_t drawn = picture[static_cast<std::size_t>(y) * side + x];
            const std::uint32_t want = hole || drawn == 0 ? KittyScreen::kUntouched : drawn;
            if (screen.At(x, y) != want && ++wrong <= 3) {
                ADD_FAILURE() << x << "," << y << (hole ? " covers text" : " is not as drawn");
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(PresenterTest, KittyFramesAfterClearedDeleteTheOldImagesAndLetTheBlackCellsShow) {
    Start(PictureForm::Kitty);
    presenter_->Cleared();
    // Nothing drawn yet: the old images go, and no image is needed for the black cells to show.
    EXPECT_EQ(Sent(), "\033_Ga=d,d=A,q=2\033\\");

    DrawCross();
    presenter_->Finish();
    const std::string next = Sent();
    EXPECT_EQ(next.find("a=d"), std::string::npos) << "only the first frame after a clear";
    const KittyScreen screen = ReplayKitty(next, kCellWidth, kCellHeight, 700, 700);
    ASSERT_FALSE(screen.decodeFailed);
    ASSERT_EQ(screen.transmissions.size(), 1u);
    EXPECT_EQ(screen.transmissions[0].image.width, 299);
    EXPECT_EQ(screen.transmissions[0].image.height, 299);
    EXPECT_EQ(screen.transmissions[0].keys.count("z"), 0u) << "over the text, not under it";
    // Drawn pixels show; undrawn ones are clear, and nothing lies beyond the fitted picture.
    EXPECT_NE(screen.At(0, 0), KittyScreen::kUntouched);
    EXPECT_NE(screen.At(298, 298), KittyScreen::kUntouched);
    EXPECT_EQ(screen.At(149, 0), KittyScreen::kUntouched);
    EXPECT_EQ(screen.At(299, 0), KittyScreen::kUntouched);
}

TEST_F(PresenterTest, KittyPictureIsSentAgainWhenTheTextChangesWithHolesAtItsCells) {
    Start(PictureForm::Kitty);
    presenter_->Cleared();
    DrawCross();
    Print("\033[0d\033[1Gstatus");
    presenter_->Finish();
    std::string out = Sent();
    ExpectHolesAtText(ReplayKitty(out, kCellWidth, kCellHeight, 700, 700), text_, Expected(299),
                      299);

    presenter_->Refresh();
    EXPECT_EQ(Sent(), "") << "nothing changed";

    Print("\r\n\n\rPress any key");
    text_.ShowCursor(true);
    presenter_->Refresh();
    out += Sent();
    const KittyScreen screen = ReplayKitty(out, kCellWidth, kCellHeight, 700, 700);
    ASSERT_FALSE(screen.decodeFailed);
    EXPECT_EQ(screen.transmissions.size(), 2u) << "the finished picture, then with the new text";
    ExpectHolesAtText(screen, text_, Expected(299), 299);
    EXPECT_EQ(screen.At(3, 2 * kCellHeight + 1), KittyScreen::kUntouched); // the prompt's "P"
    EXPECT_EQ(screen.At(13 * kCellWidth + 2, 2 * kCellHeight + 2), KittyScreen::kUntouched)
        << "the cursor's cell";
    EXPECT_EQ(screen.At(150, 150), Expected(299)[150 * 299 + 150]);
}

} // namespace
