// Included once by each translation unit of the header check, after the public headers.

using ::system; // the C library's, named without a call

// LONG has to stay four bytes even where the platform's own long has eight, as on 64-bit Linux.
static_assert(sizeof(BYTE) == 1 && sizeof(WORD) == 2 && sizeof(DWORD) == 4 && sizeof(LONG) == 4,
              "Win32's sizes");
// The first argument lands in the lowest byte: 0x12 + (0x34 << 8) + (0x56 << 16) = 0x563412.
static_assert(RGB(0x12, 0x34, 0x56) == 0x563412, "RGB packs red low");
static_assert(GetRValue(0x563412) == 0x12 && GetGValue(0x563412) == 0x34 &&
                  GetBValue(0x563412) == 0x56,
              "the channels come back");
static_assert(CLR_INVALID == 0xFFFFFFFF && TRUE == 1 && FALSE == 0, "Win32's values");

int DrawAndWait() {
    HWND hWnd = GetConsoleWindow();
    HDC hDC = GetDC(hWnd);
    POINT point = {10, 20};
    BOOL set = SetPixelV(hDC, point.x, point.y, RGB(255, 0, 0));
    // The colour just set at (10, 20) is read back and used to draw at (1, 1).
    COLORREF colour = SetPixel(hDC, 1, 1, GetPixel(hDC, point.x, point.y));
    MoveWindow(hWnd, 0, 0, 640, 480, TRUE);
    SetConsoleTitleA("title");
    Sleep(1);
    if (_kbhit()) {
        _getch();
    }
    gotoxy(0, 0);
    PrintSpaces(CHARMAX_X - 1);
    clear();
    // Three spellings of the same call, unqualified, in std and global; each has to compile
    // whichever headers came first.
    const int cleared = system("cls") + std::system("pause") + ::system("true");
    // The sum has no meaning as a number; it only puts each result to use.
    return ReleaseDC(hWnd, hDC) + set + static_cast<int>(colour) + cleared + CHARMAX_Y;
}

// Pens, brushes and a memory bitmap as a program written for GDI uses them, casts and all.
int DrawShapes(HDC hDC) {
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(hDC, pen);
    HBRUSH brush = (HBRUSH)GetStockObject(HOLLOW_BRUSH);
    HGDIOBJ oldBrush = SelectObject(hDC, brush);
    // This lets go of `pen`, while oldPen still holds the handle the context came with.
    SelectObject(hDC, GetStockObject(DC_PEN));
    SetDCPenColor(hDC, RGB(0, 0, 255));
    SetDCBrushColor(hDC, RGB(0, 255, 0));
    POINT before;
    MoveToEx(hDC, 1, 1, &before);
    const POINT points[] = {{1, 1}, {5, 9}, {9, 1}};
    // The chain stops at the first call that answers 0, and so do the ones that extend `drawn`
    // below.
    BOOL drawn = LineTo(hDC, 9, 9) && Polyline(hDC, points, 3) && Polygon(hDC, points, 3) &&
                 Rectangle(hDC, 0, 0, 10, 10) && Ellipse(hDC, 0, 0, 10, 10);
    RECT rect = {0, 0, 10, 10};
    HBRUSH fill = CreateSolidBrush(RGB(1, 2, 3));
    drawn = drawn && FillRect(hDC, &rect, fill) && FrameRect(hDC, &rect, fill);
    HDC memory = CreateCompatibleDC(hDC);
    HBITMAP bitmap = CreateCompatibleBitmap(hDC, 10, 10);
    HBITMAP oldBitmap = static_cast<HBITMAP>(SelectObject(memory, bitmap));
    drawn = drawn && BitBlt(hDC, 0, 0, 10, 10, memory, 0, 0, SRCCOPY);
    SelectObject(memory, oldBitmap);
    SelectObject(hDC, oldPen);
    SelectObject(hDC, oldBrush);
    const HGDIOBJ stock[] = {GetStockObject(WHITE_PEN),   GetStockObject(BLACK_PEN),
                             GetStockObject(NULL_PEN),    GetStockObject(WHITE_BRUSH),
                             GetStockObject(BLACK_BRUSH), GetStockObject(NULL_BRUSH),
                             GetStockObject(DC_BRUSH),    GetStockObject(LTGRAY_BRUSH),
                             GetStockObject(GRAY_BRUSH),  GetStockObject(DKGRAY_BRUSH)};
    int found = 0;
    for (HGDIOBJ object : stock) {
        found += object != NULL ? 1 : 0;
    }
    // The operands of + run in no fixed order. That does no harm here because the bitmap and the
    // pen were deselected above and `fill` was never selected, so no deletion waits for another.
    return DeleteObject(bitmap) + DeleteDC(memory) + DeleteObject(pen) + DeleteObject(fill) +
           drawn + static_cast<int>(before.x) + found + PS_NULL;
}
