// The tests' own picture of the Mandelbrot example (examples/Fractal.cpp), to judge a terminal's
// screen by: its 700 x 700 pixels as a binary PPM, worked out here from the set's definition and
// the example's colours, not by the library.
//   kurvalina_expected_fractal OUT.ppm
#include <cstdio>
#include <string>

namespace {

constexpr int kSide = 700;
constexpr int kIterations = 64;

// Red, green, blue of the pixel: black inside the set, else by the escape count n, as the
// example colours it (RGB(n * 4, n * 2, 255 - n * 3)).
void Colour(int x, int y, unsigned char rgb[3]) {
    const double cr = -2.2 + 3.0 * x / kSide;
    const double ci = -1.5 + 3.0 * y / kSide;
    double zr = 0.0, zi = 0.0;
    int n = 0;
    while (n < kIterations && zr * zr + zi * zi <= 4.0) {
        const double t = zr * zr - zi * zi + cr;
        zi = 2.0 * zr * zi + ci;
        zr = t;
        n++;
    }
    if (n == kIterations) {
        rgb[0] = rgb[1] = rgb[2] = 0;
        return;
    }
    rgb[0] = static_cast<unsigned char>(n * 4);
    rgb[1] = static_cast<unsigned char>(n * 2);
    rgb[2] = static_cast<unsigned char>(255 - n * 3);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.ppm\n", argv[0]);
        return 2;
    }
    std::string ppm = "P6\n700 700\n255\n";
    unsigned char rgb[3];
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            Colour(x, y, rgb);
            ppm.append(reinterpret_cast<const char*>(rgb), 3);
        }
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr || std::fwrite(ppm.data(), 1, ppm.size(), out) != ppm.size() ||
        std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
