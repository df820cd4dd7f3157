// The shape cases drawn on the console window's own context: built for Windows against the
// console library and run in a pseudo console, where the window's context is the surface the
// terminal shows, so the drawing calls go through the console window. Writes the pictures read
// back with GetPixel to the file named as the argument, then prompts as a program does.
#include <windows.h>

#include <kurvalina/ConsoleWindow.h>

#include <cstdio>
#include <string>

#include "ShapeCases.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    EnableControlSequences(); // VT output, as the program sets it: the pseudo console's path
    HWND window = GetConsoleWindow();
    HDC dc = GetDC(window);
    if (dc == NULL) {
        return 1;
    }
    const std::string all = shapes::DrawCasesOnWindow(dc);
    ReleaseDC(window, dc);
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == NULL) {
        return 1;
    }
    const bool written = std::fwrite(all.data(), 1, all.size(), out) == all.size();
    if (std::fclose(out) != 0 || !written) {
        return 1;
    }
    system("pause");
    return 0;
}
