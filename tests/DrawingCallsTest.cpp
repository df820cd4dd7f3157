// The Win32 drawing calls on the console window without a terminal: objects and their handles,
// memory contexts and BitBlt, and the answers to wrong input. Which pixels the shapes cover is
// compared with GDI itself (Windows.Shapes); here, what holds whatever the pixels.
#include <gtest/gtest.h>

#include <kurvalina/ConsoleWindow.h>

#include "drawing/DrawingObjects.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A memory context with a bitmap of its own, and the window-less context it is compatible with.
class DrawingCallsTest : public testing::Test {
  protected:
    void SetUp() override {
        liveBefore = kurvalina::ObjectTable::Get().Live();
        screen = GetDC(NULL);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, 16, 12);
        firstBitmap = SelectObject(dc, bitmap);
        ASSERT_NE(firstBitmap, nullptr);
    }
    void TearDown() override {
        SelectObject(dc, firstBitmap);
        EXPECT_TRUE(DeleteObject(bitmap));
        EXPECT_TRUE(DeleteDC(dc));
        EXPECT_EQ(ReleaseDC(NULL, screen), 1);
        // Whatever a test made, it deleted: nothing is left behind.
        EXPECT_EQ(kurvalina::ObjectTable::Get().Live(), liveBefore);
    }

    std::size_t liveBefore = 0;
    HDC screen = nullptr;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ firstBitmap = nullptr;
};

TEST_F(DrawingCallsTest, WrongHandlesGetWin32sFailureAnswers) {
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    ASSERT_TRUE(DeleteObject(pen));
    int notAnObject = 0;
    HDC gone = CreateCompatibleDC(screen);
    ASSERT_TRUE(DeleteDC(gone));
    const RECT r = {1, 1, 5, 5};
    struct Wrong {
        const char* what;
        HGDIOBJ object;
    };
    const Wrong wrongs[] = {
        {"deleted pen", pen}, {"foreign pointer", &notAnObject}, {"null", NULL}};
    for (const Wrong& wrong : wrongs) {
        SCOPED_TRACE(wrong.what);
        EXPECT_EQ(SelectObject(dc, wrong.object), nullptr);
        EXPECT_FALSE(DeleteObject(wrong.object));
        EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(wrong.object)), 0);
        EXPECT_EQ(FrameRect(dc, &r, static_cast<HBRUSH>(wrong.object)), 0);
    }
    // A pen where a brush belongs, a null rectangle.
    EXPECT_EQ(FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_PEN))), 0);
    EXPECT_EQ(FillRect(dc, NULL, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 0);
    // A deleted or foreign context is never followed.
    HDC foreign = reinterpret_cast<HDC>(&notAnObject);
    for (HDC bad : {gone, foreign, static_cast<HDC>(NULL)}) {
        EXPECT_FALSE(LineTo(bad, 3, 3));
        EXPECT_FALSE(Rectangle(bad, 1, 1, 5, 5));
        EXPECT_EQ(SelectObject(bad, GetStockObject(WHITE_PEN)), nullptr);
        EXPECT_EQ(SetDCPenColor(bad, kRed), CLR_INVALID);
        EXPECT_FALSE(BitBlt(dc, 0, 0, 4, 4, bad, 0, 0, SRCCOPY));
        EXPECT_FALSE(DeleteDC(bad));
        EXPECT_EQ(CreateCompatibleDC(bad == NULL ? foreign : bad), nullptr);
    }
    EXPECT_EQ(GetStockObject(42), nullptr);
}

TEST_F(DrawingCallsTest, HugeAndNegativeSizesAreTakenAsGdiTakesThem) {
    EXPECT_EQ(CreateCompatibleBitmap(screen, 100000, 100000), nullptr);
    HBITMAP negative = CreateCompatibleBitmap(screen, -5, 3);
    ASSERT_NE(negative, nullptr);
    HDC other = CreateCompatibleDC(screen);
    SelectObject(other, negative);
    EXPECT_NE(GetPixel(other, 4, 2), CLR_INVALID); // 5 × 3
    EXPECT_EQ(GetPixel(other, 5, 2), CLR_INVALID);
    DeleteDC(other);
    DeleteObject(negative);
    // Pens of any width draw and end; the surface clips them.
    for (int width : {-3, 0, 1000000}) {
        HPEN pen = CreatePen(PS_SOLID, width, kBlue);
        ASSERT_NE(pen, nullptr) << width;
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, -2000000000, 5, NULL);
        EXPECT_TRUE(LineTo(dc, 2000000000, 5));
        EXPECT_EQ(GetPixel(dc, 8, 5), kBlue) << width;
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    EXPECT_TRUE(Rectangle(dc, -2147483647, -2147483647, 2147483647, 2147483647));
    EXPECT_TRUE(Ellipse(dc, -2147483647, -2147483647, 2147483647, 2147483647));
}

TEST_F(DrawingCallsTest, AnObjectDeletedWhileSelectedGoesWhenLetGo) {
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ old = SelectObject(dc, pen);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(pen));
    MoveToEx(dc, 0, 2, NULL);
    EXPECT_TRUE(LineTo(dc, 4, 2)); // still drawn with it
    EXPECT_EQ(GetPixel(dc, 3, 2), kRed);
    EXPECT_EQ(SelectObject(dc, old), pen);
    EXPECT_EQ(SelectObject(dc, pen), nullptr); // gone now
    // Stock objects stay whatever is done to them.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_NE(SelectObject(dc, GetStockObject(WHITE_BRUSH)), nullptr);
}

TEST_F(DrawingCallsTest, ABitmapIsInOneContextAtATime) {
    HDC other = CreateCompatibleDC(screen);
    EXPECT_EQ(SelectObject(other, bitmap), nullptr);
    EXPECT_EQ(SelectObject(screen, bitmap), nullptr); // no bitmap into a window's context
    EXPECT_EQ(SelectObject(dc, firstBitmap), bitmap);
    EXPECT_NE(SelectObject(other, bitmap), nullptr);
    // Deleting the context that holds it lets it go.
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_NE(SelectObject(dc, bitmap), nullptr);
}

// BitBlt copies exactly the pixels inside both surfaces, moved by the offset, and nothing else.
TEST_F(DrawingCallsTest, BitBltCopiesThePixelsInsideBothSurfaces) {
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) {
            SetPixel(dc, x, y, RGB(x * 10, y * 10, 7));
        }
    }
    struct Copy {
        int x, y, width, height, sourceX, sourceY;
    };
    const Copy copies[] = {
        {0, 0, 16, 12, 0, 0}, {3, 2, 5, 4, 6, 1}, {-4, -3, 10, 10, 0, 0}, {10, 8, 20, 20, 2, 3},
        {2, 2, 8, 8, -3, -1}, {0, 0, 0, 5, 0, 0}, {0, 0, -5, 5, 0, 0},    {40, 40, 5, 5, 0, 0},
    };
    for (const Copy& c : copies) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height
                                        << " from " << c.sourceX << "," << c.sourceY);
        HDC target = CreateCompatibleDC(screen);
        HBITMAP canvas = CreateCompatibleBitmap(screen, 14, 10);
        HGDIOBJ old = SelectObject(target, canvas);
        const RECT all = {0, 0, 14, 10};
        FillRect(target, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EXPECT_TRUE(BitBlt(target, c.x, c.y, c.width, c.height, dc, c.sourceX, c.sourceY, SRCCOPY));
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 14; ++x) {
                const int sx = x - c.x + c.sourceX, sy = y - c.y + c.sourceY;
                const bool copied = x >= c.x && x < c.x + c.width && y >= c.y &&
                                    y < c.y + c.height && sx >= 0 && sx < 16 && sy >= 0 && sy < 12;
                const COLORREF expected = copied ? RGB(sx * 10, sy * 10, 7) : RGB(255, 255, 255);
                ASSERT_EQ(GetPixel(target, x, y), expected) << x << "," << y;
            }
        }
        SelectObject(target, old);
        DeleteObject(canvas);
        DeleteDC(target);
    }
    // Within one bitmap, overlapping either way: the pixels as they were before the copy.
    for (const int shift : {1, -1}) {
        EXPECT_TRUE(BitBlt(dc, shift, shift, 16, 12, dc, 0, 0, SRCCOPY));
        for (int y = 3; y < 9; ++y) {
            for (int x = 3; x < 13; ++x) {
                ASSERT_EQ(GetPixel(dc, x, y), RGB((x - shift) * 10, (y - shift) * 10, 7))
                    << "shift " << shift << " at " << x << "," << y;
            }
        }
        BitBlt(dc, 0, 0, 16, 12, dc, shift, shift, SRCCOPY); // back as it was, but the edge
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 16; ++x) {
                SetPixel(dc, x, y, RGB(x * 10, y * 10, 7));
            }
        }
    }
    // Only SRCCOPY is drawn.
    EXPECT_FALSE(BitBlt(screen, 0, 0, 4, 4, dc, 0, 0, 0x00EE0086));
}

TEST_F(DrawingCallsTest, WindowAndMemoryCopyBothWays) {
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ old = SelectObject(screen, pen);
    Rectangle(screen, 100, 100, 110, 106);
    SelectObject(screen, old);
    DeleteObject(pen);
    EXPECT_TRUE(BitBlt(dc, 0, 0, 16, 12, screen, 98, 98, SRCCOPY));
    EXPECT_EQ(GetPixel(dc, 2, 2), kRed);          // the corner at 100, 100
    EXPECT_EQ(GetPixel(dc, 11, 7), kRed);         // the corner at 109, 105
    EXPECT_EQ(GetPixel(dc, 12, 8), RGB(0, 0, 0)); // past it: the window's black
    EXPECT_TRUE(BitBlt(screen, 300, 300, 16, 12, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(screen, 302, 302), kRed);
    EXPECT_EQ(GetPixel(screen, 311, 307), kRed);
}

TEST_F(DrawingCallsTest, DcPenAndBrushFollowTheirColours) {
    SelectObject(dc, GetStockObject(DC_PEN));
    SelectObject(dc, GetStockObject(DC_BRUSH));
    EXPECT_EQ(SetDCPenColor(dc, kRed), RGB(0, 0, 0));
    EXPECT_EQ(SetDCBrushColor(dc, kBlue), RGB(255, 255, 255));
    Rectangle(dc, 0, 0, 6, 6);
    EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
    EXPECT_EQ(GetPixel(dc, 2, 2), kBlue);
    SetDCBrushColor(dc, kRed);
    Rectangle(dc, 0, 0, 6, 6);
    EXPECT_EQ(GetPixel(dc, 2, 2), kRed); // the colour now, not the one when selected
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
}

} // namespace
