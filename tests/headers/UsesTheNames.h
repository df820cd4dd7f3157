// Included once by each translation unit of the header check, after the public headers.

using ::system; // the C library's, named without a call

static_assert(sizeof(BYTE) == 1 && sizeof(WORD) == 2 && sizeof(DWORD) == 4 && sizeof(LONG) == 4,
              "Win32's sizes");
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
    const int cleared = system("cls") + std::system("pause") + ::system("true");
    return ReleaseDC(hWnd, hDC) + set + static_cast<int>(colour) + cleared + CHARMAX_Y;
}
