// The Mandelbrot set in the console window's 700 x 700 pixels, one SetPixel per pixel.
#ifdef _WIN32
#include <windows.h>
#endif
#include <kurvalina/ConsoleWindow.h>

#include <cstdlib>

const int PICTURE_SIZE = 700;
const int MAX_ITERATIONS = 64;

int main() {
    HWND hWnd = GetConsoleWindow();
    if (hWnd == NULL) {
        return 1;
    }
    HDC hDC = GetDC(hWnd);
    for (int y = 0; y < PICTURE_SIZE; y++) {
        for (int x = 0; x < PICTURE_SIZE; x++) {
            const double cr = -2.2 + 3.0 * x / PICTURE_SIZE;
            const double ci = -1.5 + 3.0 * y / PICTURE_SIZE;
            double zr = 0.0;
            double zi = 0.0;
            int n = 0;
            while (n < MAX_ITERATIONS && zr * zr + zi * zi <= 4.0) {
                const double t = zr * zr - zi * zi + cr;
                zi = 2.0 * zr * zi + ci;
                zr = t;
                n++;
            }
            // Black inside the set; outside, the faster a point escapes the bluer it is.
            if (n == MAX_ITERATIONS) {
                SetPixel(hDC, x, y, RGB(0, 0, 0));
            } else {
                SetPixel(hDC, x, y, RGB(n * 4, n * 2, 255 - n * 3));
            }
        }
    }
    ReleaseDC(hWnd, hDC);
    system("pause");
    return 0;
}
