// y = sin(x) * e^(-x²/20) for x in [-10, 10], over axes, scaled to the window's client area.
#ifdef _WIN32
#include <windows.h>
#endif
#include <kurvalina/ConsoleWindow.h>

#include <cmath>
#include <cstdlib>

int main() {
    HWND hWnd = GetConsoleWindow();
    if (hWnd == NULL) {
        return 1;
    }
    HDC hDC = GetDC(hWnd);
    RECT rect;
    GetClientRect(hWnd, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;

    for (int x = 0; x < width; x++) {
        SetPixel(hDC, x, height / 2, RGB(128, 128, 128));
    }
    for (int y = 0; y < height; y++) {
        SetPixel(hDC, width / 2, y, RGB(128, 128, 128));
    }
    for (int px = 0; px < width; px++) {
        // Dividing by 2.0 keeps the centre exact for odd widths: at width 700, column 0 gives -10
        // and column 525 gives 5.
        const double x = (px - width / 2.0) * 20.0 / width;
        const double y = std::sin(x) * std::exp(-x * x / 20.0);
        // Rows count downwards, so y is subtracted: at height 700 a y of 0.5 lands 140 pixels
        // above the axis, on row 210.
        const int py = height / 2 - static_cast<int>(std::lround(y * height * 0.4));
        if (py >= 0 && py < height) {
            SetPixel(hDC, px, py, RGB(255, 255, 0));
        }
    }
    // Off Windows this sends the whole picture, so it comes before the wait for a key.
    ReleaseDC(hWnd, hDC);
    system("pause");
    return 0;
}
