// The shape cases drawn by GDI itself: built for Windows and run under Wine, it writes every
// case's picture to standard output for the comparison with the console window's drawing.
#include <cstdio>

#include "ShapeCases.h"

int main() {
    const std::string all = shapes::DrawAllCases();
    std::fwrite(all.data(), 1, all.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
