/*
 * Draws a fixed table of small shapes with Win32 calls and writes the pixels as text, one letter
 * each, so that the output of two builds can be compared. DrawOn selects a case's pen and brush,
 * runs it and puts the old ones back, then Picture reads the pixels. DrawCase does this on a new
 * memory bitmap, DrawCasesOnWindow on the caller's context and again by way of a copied bitmap.
 * Answers records what calls return in edge cases, each step building on handles made, selected or
 * deleted before it. DrawAllCases joins the pictures and the answers.
 */
#ifdef _WIN32
#include <windows.h>
#endif
// On Windows through the console window's calls too, for a pseudo console's context.
#if !defined(_WIN32) || defined(SHAPES_THROUGH_CONSOLE)
#include <kurvalina/ConsoleWindow.h>
#endif

#include "ShapeCases.h"

#include <cstddef>

// Compiled twice: against GDI for the Windows dump, against the console window here. Only the
// Win32 names may be used below, exactly as a program would use them.

namespace shapes {

namespace {

// The cases' coordinates are plain numbers chosen for this side, so another value changes which
// shapes are cut at the edge: a rectangle down to y = 25 now loses its lower part.
constexpr int kSide = 20; // each case draws on a 20 × 20 bitmap, black at first

// DrawOn makes its pens red and its brushes green; the other colours are used by single cases. A
// new colour needs an entry in kLetters too, or its pixels are written as '?'.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

struct Letter {
    COLORREF colour;
    char letter;
};
// Black is the cleared background and white comes from the stock objects. Colours and letters must
// both stay distinct, since the first match is taken and a shared letter would hide a difference.
constexpr Letter kLetters[] = {{RGB(0, 0, 0), '.'},
                               {kRed, 'R'},
                               {kGreen, 'G'},
                               {kBlue, 'B'},
                               {kYellow, 'Y'},
                               {kMagenta, 'M'},
                               {RGB(255, 255, 255), 'W'}};

// The pens and brushes a case draws with, selected before and deleted after it.
struct Tools {
    HPEN pen;
    HBRUSH brush;
};

// LineTo leaves out its end point: with a pen one pixel wide, (10, 10) to (17, 10) colours x = 10
// to 16.
void Line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, NULL);
    LineTo(dc, x1, y1);
}

struct Case {
    const char* name;
    int penWidth; // a red solid pen this wide; 0 for the null pen
    bool brush;   // a green brush, or the null brush
    // A plain function pointer, so the lambdas in the table cannot capture anything: each carries
    // its coordinates in its own code.
    void (*draw)(HDC dc);
};

// A line from the middle to (10 + dx, 10 + dy).
template <int dx, int dy> void FromMiddle(HDC dc) {
    // The offsets are template arguments because Case::draw has no place to pass them:
    // FromMiddle<8, 2> is a function of its own, drawing from (10, 10) to (18, 12).
    Line(dc, 10, 10, 10 + dx, 10 + dy);
}

// The order here is the order of the output and gives the index that CaseName and DrawCase take.
// As for ties, FromMiddle<8, 2> rises 2 / 8 a step, so it is at exactly 0.5 after two steps and
// 1.5 after six, where the rounding rule shows; the 3 / 7 a step of FromMiddle<7, 3> never meets a
// half.
const Case kCases[] = {
    // Axis-aligned lines, then every octant: one run with exact halves (ties) on its way, one
    // without, and the diagonals.
    {"line east", 1, false, FromMiddle<7, 0>},
    {"line west", 1, false, FromMiddle<-7, 0>},
    {"line south", 1, false, FromMiddle<0, 7>},
    {"line north", 1, false, FromMiddle<0, -7>},
    {"line ene ties", 1, false, FromMiddle<8, 2>},
    {"line ene", 1, false, FromMiddle<7, 3>},
    {"line ese ties", 1, false, FromMiddle<8, -2>},
    {"line ese", 1, false, FromMiddle<7, -3>},
    {"line wnw ties", 1, false, FromMiddle<-8, 2>},
    {"line wnw", 1, false, FromMiddle<-7, 3>},
    {"line wsw ties", 1, false, FromMiddle<-8, -2>},
    {"line wsw", 1, false, FromMiddle<-7, -3>},
    {"line sse ties", 1, false, FromMiddle<2, 8>},
    {"line sse", 1, false, FromMiddle<3, 7>},
    {"line ssw ties", 1, false, FromMiddle<-2, 8>},
    {"line ssw", 1, false, FromMiddle<-3, 7>},
    {"line nne ties", 1, false, FromMiddle<2, -8>},
    {"line nne", 1, false, FromMiddle<3, -7>},
    {"line nnw ties", 1, false, FromMiddle<-2, -8>},
    {"line nnw", 1, false, FromMiddle<-3, -7>},
    {"line diagonal se", 1, false, FromMiddle<6, 6>},
    {"line diagonal sw", 1, false, FromMiddle<-6, 6>},
    {"line diagonal ne", 1, false, FromMiddle<6, -6>},
    {"line diagonal nw", 1, false, FromMiddle<-6, -6>},
    {"line long shallow", 1, false, [](HDC dc) { Line(dc, 1, 2, 18, 7); }},
    {"line zero length", 1, false, FromMiddle<0, 0>},
    {"line past the edges", 1, false, [](HDC dc) { Line(dc, -5, 3, 25, 12); }},
    {"line from far away", 1, false, [](HDC dc) { Line(dc, -2000, -1000, 19, 9); }},
    {"line null pen", 0, false, FromMiddle<7, 3>},
    {"line width 3", 3, false, FromMiddle<7, 0>},
    {"line width 3 diagonal", 3, false, FromMiddle<5, 5>},
    {"line width 5 steep", 5, false, FromMiddle<3, -7>},
    {"line width 3 zero length", 3, false, FromMiddle<0, 0>},
    {"lines in a row", 1, false,
     [](HDC dc) {
         // Only the first line is given its start; the others go on from the current position. The
         // corner (12, 2), left out as the end of one line, is drawn as the start of the next.
         MoveToEx(dc, 2, 2, NULL);
         LineTo(dc, 12, 2);
         LineTo(dc, 12, 15);
         LineTo(dc, 3, 9);
     }},
    {"polyline", 1, false,
     [](HDC dc) {
         // The count passed must match the array. Five points make four segments, and the figure
         // is not closed as Polygon would close it.
         const POINT points[] = {{2, 17}, {6, 3}, {11, 14}, {17, 1}, {17, 18}};
         Polyline(dc, points, 5);
     }},
    {"polyline width 3", 3, false,
     [](HDC dc) {
         const POINT points[] = {{3, 16}, {7, 4}, {12, 14}, {16, 3}};
         Polyline(dc, points, 4);
     }},
    {"polyline one point", 1, false,
     [](HDC dc) {
         // One point makes no segment; what the call returns for it is recorded in Answers.
         const POINT points[] = {{5, 5}};
         Polyline(dc, points, 1);
     }},
    {"rectangle", 1, true, [](HDC dc) { Rectangle(dc, 3, 4, 15, 12); }},
    {"rectangle inverted", 1, true, [](HDC dc) { Rectangle(dc, 15, 12, 3, 4); }},
    {"rectangle one pixel", 1, true, [](HDC dc) { Rectangle(dc, 5, 5, 6, 6); }},
    {"rectangle two pixels", 1, true, [](HDC dc) { Rectangle(dc, 5, 5, 7, 7); }},
    {"rectangle three pixels", 1, true, [](HDC dc) { Rectangle(dc, 5, 5, 8, 8); }},
    {"rectangle zero size", 1, true, [](HDC dc) { Rectangle(dc, 5, 5, 5, 5); }},
    {"rectangle zero width", 1, true, [](HDC dc) { Rectangle(dc, 5, 5, 5, 12); }},
    {"rectangle null pen", 0, true, [](HDC dc) { Rectangle(dc, 3, 4, 15, 12); }},
    {"rectangle null pen one pixel", 0, true, [](HDC dc) { Rectangle(dc, 5, 5, 6, 6); }},
    {"rectangle null pen two pixels", 0, true, [](HDC dc) { Rectangle(dc, 5, 5, 7, 7); }},
    {"rectangle null brush", 1, false, [](HDC dc) { Rectangle(dc, 3, 4, 15, 12); }},
    {"rectangle past the edges", 1, true, [](HDC dc) { Rectangle(dc, -3, -3, 8, 25); }},
    {"rectangle width 3", 3, true, [](HDC dc) { Rectangle(dc, 4, 4, 15, 14); }},
    {"rectangle width 5", 5, true, [](HDC dc) { Rectangle(dc, 4, 4, 16, 15); }},
    {"rectangle width 4", 4, true, [](HDC dc) { Rectangle(dc, 4, 4, 16, 15); }},
    {"fillrect", 1, false,
     [](HDC dc) {
         // FillRect uses the brush it is given, not the selected pen or brush, and leaves out the
         // right and bottom edges: x = 3 to 14, y = 4 to 11.
         const RECT r = {3, 4, 15, 12};
         FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
     }},
    {"fillrect inverted", 1, false,
     [](HDC dc) {
         const RECT r = {15, 12, 3, 4};
         FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
     }},
    {"fillrect past the edges", 1, false,
     [](HDC dc) {
         // Of this rectangle only rows 12 to 19 lie on the bitmap, over its full width.
         const RECT r = {-4, 12, 30, 40};
         FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
     }},
    {"fillrect one pixel", 1, false,
     [](HDC dc) {
         const RECT r = {7, 7, 8, 8};
         FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
     }},
    {"framerect", 1, false,
     [](HDC dc) {
         const RECT r = {3, 4, 15, 12};
         // DrawOn deletes only the tools it made, so a brush made in a case is deleted there. It
         // is never selected, so it can go as soon as FrameRect returns.
         HBRUSH blue = CreateSolidBrush(kBlue);
         FrameRect(dc, &r, blue);
         DeleteObject(blue);
     }},
    {"framerect one pixel", 1, false,
     [](HDC dc) {
         const RECT r = {7, 7, 8, 8};
         HBRUSH blue = CreateSolidBrush(kBlue);
         FrameRect(dc, &r, blue);
         DeleteObject(blue);
     }},
    {"framerect two pixels", 1, false,
     [](HDC dc) {
         // Two pixels each way: a frame one pixel thick covers all four and leaves no inside.
         const RECT r = {7, 7, 9, 9};
         HBRUSH blue = CreateSolidBrush(kBlue);
         FrameRect(dc, &r, blue);
         DeleteObject(blue);
     }},
    {"framerect inverted", 1, false,
     [](HDC dc) {
         const RECT r = {15, 12, 3, 4};
         HBRUSH blue = CreateSolidBrush(kBlue);
         FrameRect(dc, &r, blue);
         DeleteObject(blue);
     }},
    {"ellipse odd", 1, true, [](HDC dc) { Ellipse(dc, 3, 3, 14, 12); }},
    {"ellipse even", 1, true, [](HDC dc) { Ellipse(dc, 3, 3, 15, 13); }},
    {"ellipse circle 10", 1, true, [](HDC dc) { Ellipse(dc, 4, 4, 14, 14); }},
    {"ellipse circle 17", 1, true, [](HDC dc) { Ellipse(dc, 1, 1, 18, 18); }},
    {"ellipse flat", 1, true, [](HDC dc) { Ellipse(dc, 2, 8, 18, 12); }},
    {"ellipse tall", 1, true, [](HDC dc) { Ellipse(dc, 8, 1, 13, 19); }},
    {"ellipse 11 x 8", 1, true, [](HDC dc) { Ellipse(dc, 1, 1, 12, 9); }},
    {"ellipse 3 x 8", 1, true, [](HDC dc) { Ellipse(dc, 1, 1, 4, 9); }},
    {"ellipse one pixel", 1, true, [](HDC dc) { Ellipse(dc, 5, 5, 6, 6); }},
    {"ellipse two pixels", 1, true, [](HDC dc) { Ellipse(dc, 5, 5, 7, 7); }},
    {"ellipse three pixels", 1, true, [](HDC dc) { Ellipse(dc, 5, 5, 8, 8); }},
    {"ellipse four pixels", 1, true, [](HDC dc) { Ellipse(dc, 5, 5, 9, 9); }},
    {"ellipse zero size", 1, true, [](HDC dc) { Ellipse(dc, 5, 5, 5, 5); }},
    {"ellipse inverted", 1, true, [](HDC dc) { Ellipse(dc, 15, 13, 3, 3); }},
    {"ellipse past the edges", 1, true, [](HDC dc) { Ellipse(dc, -6, 4, 12, 30); }},
    {"ellipse null pen", 0, true, [](HDC dc) { Ellipse(dc, 3, 3, 15, 13); }},
    {"ellipse null brush", 1, false, [](HDC dc) { Ellipse(dc, 3, 3, 14, 12); }},
    {"ellipse width 3", 3, true, [](HDC dc) { Ellipse(dc, 3, 3, 16, 15); }},
    {"polygon concave", 1, true,
     [](HDC dc) {
         // The corner (9, 8) cuts into the right side, so some rows cross the outline four times
         // and have a gap in the fill.
         const POINT points[] = {{2, 2}, {17, 3}, {9, 8}, {16, 17}, {3, 14}};
         Polygon(dc, points, 5);
     }},
    {"polygon star alternate", 1, true,
     [](HDC dc) {
         // The edges cross each other. In the context's default alternate fill mode the middle of
         // the star is enclosed twice and stays unfilled.
         const POINT points[] = {{10, 1}, {15, 18}, {1, 7}, {19, 7}, {4, 18}};
         Polygon(dc, points, 5);
     }},
    {"polygon null pen", 0, true,
     [](HDC dc) {
         // The same corners as the concave case, so the two pictures differ only by what the pen
         // does.
         const POINT points[] = {{2, 2}, {17, 3}, {9, 8}, {16, 17}, {3, 14}};
         Polygon(dc, points, 5);
     }},
    {"polygon triangle past the edges", 1, true,
     [](HDC dc) {
         // All three corners lie off the bitmap, so the edges have to be cut without changing
         // their slope.
         const POINT points[] = {{-5, 2}, {25, 9}, {4, 30}};
         Polygon(dc, points, 3);
     }},
    {"polygon axis rectangle", 1, true,
     [](HDC dc) {
         // The corners of the "rectangle" case, but the outline passes through x = 15 and y = 12,
         // where Rectangle stops at 14 and 11.
         const POINT points[] = {{3, 4}, {15, 4}, {15, 12}, {3, 12}};
         Polygon(dc, points, 4);
     }},
    {"bitblt overlapping itself", 1, true,
     [](HDC dc) {
         const POINT points[] = {{1, 1}, {11, 2}, {3, 8}};
         Polygon(dc, points, 3);
         // Source and target overlap in both copies, first moving down and right, then up and
         // left. A plain loop from the top left would read pixels it had already overwritten in
         // the first, and one from the bottom right in the second.
         BitBlt(dc, 4, 3, 12, 12, dc, 0, 0, SRCCOPY);
         BitBlt(dc, 0, 0, 10, 10, dc, 2, 5, SRCCOPY);
     }},
    {"bitblt from past the edges", 1, true,
     [](HDC dc) {
         Rectangle(dc, 0, 0, 8, 8);
         // The source starts three pixels outside the bitmap, so its pixel (0, 0) lands on (13,
         // 13); the target runs past the edge as well.
         BitBlt(dc, 10, 10, 12, 12, dc, -3, -3, SRCCOPY);
     }},
    {"dc pen and brush", 1, true,
     [](HDC dc) {
         // The colours are set after the stock pen and brush are selected and still apply to them.
         // They stay with the context afterwards, which matters to no other case, as none selects
         // DC_PEN or DC_BRUSH.
         SelectObject(dc, GetStockObject(DC_PEN));
         SelectObject(dc, GetStockObject(DC_BRUSH));
         SetDCPenColor(dc, kYellow);
         SetDCBrushColor(dc, kMagenta);
         Rectangle(dc, 3, 4, 15, 12);
     }},
    {"stock pens and brushes", 1, true,
     [](HDC dc) {
         SelectObject(dc, GetStockObject(WHITE_PEN));
         SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
         Rectangle(dc, 2, 2, 10, 10);
         SelectObject(dc, GetStockObject(BLACK_PEN));
         SelectObject(dc, GetStockObject(WHITE_BRUSH));
         Ellipse(dc, 8, 8, 18, 18);
         // Without a pen Rectangle comes out one pixel smaller each way, so this blackens x and y
         // = 12 to 13, inside the white ellipse.
         SelectObject(dc, GetStockObject(NULL_PEN));
         SelectObject(dc, GetStockObject(BLACK_BRUSH));
         Rectangle(dc, 12, 12, 15, 15);
     }},
};

char LetterOf(COLORREF colour) {
    for (const Letter& l : kLetters) {
        if (l.colour == colour) {
            return l.letter;
        }
    }
    // GetPixel's CLR_INVALID ends up here too, so a failed read shows in the picture.
    return '?';
}

} // namespace

std::size_t CaseCount() {
    return sizeof kCases / sizeof kCases[0];
}

// The index must be below CaseCount().
std::string CaseName(std::size_t index) {
    return kCases[index].name;
}

namespace {

// Draws case `c` on the black top-left kSide × kSide pixels of dc with its pen and brush.
void DrawOn(HDC dc, const Case& c) {
    // A window's context still shows the case before, so the square is cleared first; FillRect
    // needs no selected brush for that.
    const RECT all = {0, 0, kSide, kSide};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Width 0 cannot simply be passed on: CreatePen takes it as a pen one pixel wide, not as no
    // pen.
    HPEN pen = c.penWidth > 0 ? CreatePen(PS_SOLID, c.penWidth, kRed)
                              : static_cast<HPEN>(GetStockObject(NULL_PEN));
    HBRUSH brush =
        c.brush ? CreateSolidBrush(kGreen) : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // On a context shared by many cases the position would otherwise be where the last one ended.
    MoveToEx(dc, 0, 0, NULL);
    c.draw(dc);
    // The old tools go back before the deletions, because a selected object must not be deleted.
    // This also undoes whatever stock objects the case itself selected.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    // These may be the stock null pen and brush, which Win32 lets a program pass to DeleteObject
    // without harm.
    DeleteObject(pen);
    DeleteObject(brush);
}

// The top-left kSide × kSide pixels of dc as a case's picture.
std::string Picture(HDC dc, const std::string& name) {
    // A heading line, then 20 lines of 20 letters, top row first.
    std::string text = "case " + name + "\n";
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            text += LetterOf(GetPixel(dc, x, y));
        }
        text += '\n';
    }
    return text;
}

// A memory context with a kSide × kSide bitmap compatible with `like`, until destroyed.
class MemoryBitmap {
  public:
    // The bitmap is made compatible with `like` and not with dc_: a new memory context holds a
    // monochrome bitmap, and one compatible with that would lose the colours.
    explicit MemoryBitmap(HDC like)
        : dc_(CreateCompatibleDC(like)), bitmap_(CreateCompatibleBitmap(like, kSide, kSide)),
          old_(SelectObject(dc_, bitmap_)) {}
    ~MemoryBitmap() {
        // The reverse of the constructor: the bitmap has to leave the context before it can be
        // deleted.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    // A copy would delete the same handles a second time.
    MemoryBitmap(const MemoryBitmap&) = delete;
    MemoryBitmap& operator=(const MemoryBitmap&) = delete;
    // The handle stays owned by this object and is valid only as long as it lives.
    HDC Context() const { return dc_; }

  private:
    // Members are initialised in the order declared here, and old_ needs both of the others, so it
    // must stay last.
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

} // namespace

std::string DrawCase(std::size_t index) {
    // Nothing is drawn on the screen's context; it is the model for the memory bitmap.
    HDC screen = GetDC(NULL);
    std::string text;
    {
        // The inner block ends the bitmap's life before the screen's context is released, while
        // the text outlives it.
        MemoryBitmap memory(screen);
        DrawOn(memory.Context(), kCases[index]);
        text = Picture(memory.Context(), kCases[index].name);
    }
    ReleaseDC(NULL, screen);
    return text;
}

// Gives two pictures for each case and overwrites the top-left square of `window` each time. The
// context remains the caller's to release.
std::string DrawCasesOnWindow(HDC window) {
    std::string all;
    for (const Case& c : kCases) {
        DrawOn(window, c);
        all += Picture(window, c.name);
        // Drawn in a memory bitmap compatible with the window, then copied onto it.
        MemoryBitmap memory(window);
        DrawOn(memory.Context(), c);
        const RECT area = {0, 0, kSide, kSide};
        // The square still shows the same case drawn directly. Painting it white first makes a
        // copy that did nothing visible as rows of W.
        FillRect(window, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        BitBlt(window, 0, 0, kSide, kSide, memory.Context(), 0, 0, SRCCOPY);
        all += Picture(window, std::string("copied: ") + c.name);
    }
    return all;
}

namespace {

// Handle values differ from run to run, so only whether there is one can be compared.
std::string Handle(const void* handle) {
    return handle != NULL ? "handle" : "null";
}

// long long holds both signed results and a full COLORREF, so CLR_INVALID is written as 4294967295
// and not as -1.
std::string Number(long long value) {
    return std::to_string(value);
}

} // namespace

// Runs as one sequence on shared handles: moving a step can change the answers after it.
std::string Answers() {
    std::string text;
    auto answer = [&text](const char* name, const std::string& value) {
        text += std::string("case answer: ") + name + "\n" + value + "\n";
    };
    HDC screen = GetDC(NULL);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    // The bitmap replaced is kept so that `bitmap` can be let go further down.
    HGDIOBJ firstBitmap = SelectObject(dc, bitmap);
    answer("a new memory context holds a bitmap", Handle(firstBitmap));

    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HGDIOBJ firstPen = SelectObject(dc, red);
    answer("the first pen is the black stock pen", Number(firstPen == GetStockObject(BLACK_PEN)));
    // From here blue is selected and red is free, which the deletions below depend on.
    answer("selecting answers the pen replaced", Number(SelectObject(dc, blue) == red));
    answer("deleting a pen not selected", Number(DeleteObject(red)));
    answer("deleting it again", Number(DeleteObject(red)));
    answer("selecting a deleted pen", Handle(SelectObject(dc, red)));
    answer("deleting the pen still selected", Number(DeleteObject(blue)));
    answer("drawing with it meanwhile", Number(LineTo(dc, 5, 5)));
    // The black stock pen takes blue's place, so the next answer is about a handle deleted while
    // selected and since let go.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    answer("selecting it once let go", Handle(SelectObject(dc, blue)));
    answer("deleting a stock object", Number(DeleteObject(GetStockObject(WHITE_BRUSH))));
    // This also leaves the white brush selected for the polygons below.
    answer("the stock object still works",
           Number(SelectObject(dc, GetStockObject(WHITE_BRUSH)) != NULL));
    answer("deleting null", Number(DeleteObject(NULL)));
    answer("selecting null", Handle(SelectObject(dc, NULL)));
    answer("an unknown stock object", Handle(GetStockObject(42)));

    answer("a pen of negative width", Handle(CreatePen(PS_SOLID, -3, 0)));
    answer("a pen a million pixels wide", Handle(CreatePen(PS_SOLID, 1000000, 0)));
    answer("a pen of an unknown style", Handle(CreatePen(77, 1, 0)));
    answer("a bitmap of negative width", Handle(CreateCompatibleBitmap(screen, -5, 10)));
    // Ten thousand million pixels, more than a 32-bit count can hold.
    answer("a bitmap of 100000 x 100000", Handle(CreateCompatibleBitmap(screen, 100000, 100000)));
    HBITMAP empty = CreateCompatibleBitmap(screen, 0, 0);
    answer("a bitmap of 0 x 0", Handle(empty));
    DeleteObject(empty);

    const RECT r = {1, 1, 4, 4};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    answer("FillRect with a pen for a brush",
           Number(FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_PEN)))));
    answer("FillRect with a deleted brush", Number(DeleteObject(green) + FillRect(dc, &r, green)));
    answer("FrameRect with a null brush",
           Number(FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)))));
    answer("FillRect with a null brush",
           Number(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)))));

    // One triangle serves all five calls; the count passed decides how many of its points are
    // used.
    const POINT points[] = {{1, 1}, {6, 2}, {3, 6}};
    answer("Polyline of one point", Number(Polyline(dc, points, 1)));
    answer("Polyline of no point", Number(Polyline(dc, points, 0)));
    answer("Polygon of two points", Number(Polygon(dc, points, 2)));
    answer("Polygon of one point", Number(Polygon(dc, points, 1)));
    answer("Polygon of three points", Number(Polygon(dc, points, 3)));

    // The call returns the colour it replaces, so this shows the default and the next line shows
    // RGB(1, 2, 3), which is 1 + 2 × 256 + 3 × 65536 = 197121.
    answer("the first DC pen colour", Number(SetDCPenColor(dc, RGB(1, 2, 3))));
    answer("the DC pen colour set", Number(SetDCPenColor(dc, 0)));
    answer("the first DC brush colour", Number(SetDCBrushColor(dc, RGB(1, 2, 3))));
    MoveToEx(dc, 3, 4, NULL);
    POINT before = {0, 0};
    // Hands back the position set just before, written as "3,4"; after the LineTo below it is
    // "2,2".
    MoveToEx(dc, 7, 8, &before);
    answer("MoveToEx answers the position before", Number(before.x) + "," + Number(before.y));
    LineTo(dc, 2, 2);
    MoveToEx(dc, 0, 0, &before);
    answer("LineTo moves the position", Number(before.x) + "," + Number(before.y));

    HDC other = CreateCompatibleDC(screen);
    // `bitmap` is still selected into dc, and Win32 allows a bitmap in only one memory context at
    // a time.
    answer("a bitmap selected into a second context", Handle(SelectObject(other, bitmap)));
    answer("selecting a bitmap into a window's context", Handle(SelectObject(screen, bitmap)));
    answer("deleting a bitmap still selected", Number(DeleteObject(bitmap)));
    answer("BitBlt between memory contexts", Number(BitBlt(other, 0, 0, 4, 4, dc, 0, 0, SRCCOPY)));
    // Only now does dc let go of the bitmap whose deletion was asked for above.
    SelectObject(dc, firstBitmap);
    answer("the deleted bitmap once let go", Handle(SelectObject(other, bitmap)));
    // The handle in `other` is kept after this, since the answers that follow are about calls
    // given a deleted context.
    answer("deleting a memory context", Number(DeleteDC(other)));
    answer("deleting it again", Number(DeleteDC(other)));
    answer("BitBlt from a deleted context", Number(BitBlt(dc, 0, 0, 4, 4, other, 0, 0, SRCCOPY)));
    answer("a context compatible with a deleted one", Handle(CreateCompatibleDC(other)));
    answer("LineTo on a deleted context", Number(LineTo(other, 5, 5)));
    answer("Rectangle on a deleted context", Number(Rectangle(other, 1, 1, 5, 5)));
    answer("SetDCPenColor on a deleted context",
           Number(static_cast<long long>(SetDCPenColor(other, 0))));

    DeleteDC(dc);
    ReleaseDC(NULL, screen);
    return text;
}

// Pictures come first, in table order, then the answers; each DrawCase gets and releases its own
// screen context.
std::string DrawAllCases() {
    std::string all;
    for (std::size_t i = 0; i < CaseCount(); ++i) {
        all += DrawCase(i);
    }
    return all + Answers();
}

} // namespace shapes
