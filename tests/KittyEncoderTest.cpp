// Kitty frames decoded with coreutils' base64 and libpng equal the surface they came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "KittyScreen.h"
#include "RunPicture.h"
#include "picture/KittyEncoder.h"
#include "screen/DeviceContext.h"

using namespace kurvalina;

namespace {

// A whole surface of the default size.
constexpr PixelRect kWhole = {0, 0, PixelSurface::kDefaultWidth, PixelSurface::kDefaultHeight};

// The cases with zero or high bytes give their length, since a plain literal would end at the
// first NUL: "\0\xff\xfe" would arrive empty. Its 24 bits split into 0, 15, 63 and 62, which
// reaches the last two letters of the alphabet, "/" and "+".
struct Base64Case {
    std::string bytes, text;
};

TEST(Base64, EncodesAsTheStandardSays) {
    const Base64Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\xff\xfe", 3), "AP/+"},
        {std::string("\xfb\xef\xbe", 3), "++++"},
        {std::string("\xff\xff\xff\xff", 4), "/////w=="},
    };
    for (const Base64Case& c : cases) {
        // Starting from a non-empty string shows that the text is appended: clearing or
        // overwriting what the caller already holds would lose the "x".
        std::string out = "x";
        AppendBase64(c.bytes, out);
        EXPECT_EQ(out, "x" + c.text) << "for " << c.bytes.size() << " bytes";
    }
}

enum class Picture { Run, Noise, OneColour, Undrawn };

// Adds to whatever the surface already holds, so callers pass a fresh one. Pixels a picture leaves
// out must stay undrawn, because the tests check transparency on them.
void Draw(Picture picture, PixelSurface& surface) {
    switch (picture) {
    case Picture::Run: {
        DeviceContext dc;
        DrawRun(dc);
        for (int y = 0; y < PixelSurface::kDefaultHeight; ++y) {
            for (int x = 0; x < PixelSurface::kDefaultWidth; ++x) {
                // Copies colours rather than indices, as the two surfaces may number their colours
                // differently. Undrawn pixels are skipped: setting them would turn them into drawn
                // ones.
                if (dc.surface.IndexAt(x, y) != PixelSurface::kUndrawn) {
                    surface.Set(x, y, dc.surface.Palette()[dc.surface.IndexAt(x, y)]);
                }
            }
        }
        return;
    }
    case Picture::Noise: {
        // More colours than the palette holds, everywhere: large and hard to compress.
        std::mt19937 random(7);
        // At most 60000 of the 490000 pixels get drawn, fewer where points repeat, so undrawn
        // pixels remain between the noise. The order in which the arguments call random() is up to
        // the compiler, so expectations come from the surface and not from fixed pixels.
        for (int i = 0; i < 60000; ++i) {
            surface.Set(static_cast<int>(random() % 700), static_cast<int>(random() % 700),
                        random() & 0xffffff);
        }
        return;
    }
    case Picture::OneColour:
        // Runs over 0, 3, 6 and so on up to 699 = 233 * 3, so the bottom right pixel is drawn. The
        // LastPixel case depends on that.
        for (int x = 0; x < 700; x += 3) {
            surface.Set(x, x, 0x3366cc);
        }
        return;
    case Picture::Undrawn:
        return;
    }
}

// Swaps the lowest and the third byte and keeps the middle one: 0x3366cc becomes 0xcc6633. Surface
// colours have red in the low byte, decoded images have it in the high one.
std::uint32_t Rgb(std::uint32_t bgr) {
    return ((bgr & 0xff) << 16) | (bgr & 0xff00) | ((bgr >> 16) & 0xff);
}

struct FrameCase {
    // Becomes part of the gtest name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    Picture picture;
    PixelRect area;
};

const FrameCase kFrames[] = {
    {"Run", Picture::Run, kWhole},
    {"RunPart", Picture::Run, {13, 7, 613, 457}},
    {"Noise", Picture::Noise, kWhole},
    {"OneColour", Picture::OneColour, kWhole},
    {"Undrawn", Picture::Undrawn, kWhole},
    {"LastPixel", Picture::OneColour, {699, 699, 700, 700}},
    {"ClippedToTheSurface", Picture::Run, {600, 650, 900, 800}},
};

class KittyFrames : public testing::TestWithParam<FrameCase> {};

TEST_P(KittyFrames, DecodeToTheSurfaceInChunksAsTheProtocolAsks) {
    const FrameCase& c = GetParam();
    PixelSurface surface;
    Draw(c.picture, surface);
    KittyEncoder encoder;
    std::string out;
    encoder.Encode(surface, c.area, out);
    // The image is expected to have the clipped size: {600, 650, 900, 800} on a 700 by 700 surface
    // leaves 100 by 50 pixels.
    const PixelRect area = c.area.Intersect(kWhole);

    const std::vector<KittyCommand> commands = KittyCommands(out);
    ASSERT_FALSE(commands.empty());
    std::string data;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const KittyCommand& command = commands[i];
        const bool last = i + 1 == commands.size();
        // m=1 announces another chunk and m=0 ends the image, so a picture that fits into one
        // command carries m=0 at once.
        EXPECT_EQ(command.Key("m"), last ? "0" : "1") << "chunk " << i;
        EXPECT_EQ(command.Key("q"), "2") << "chunk " << i;
        if (!last) {
            EXPECT_EQ(command.payload.size(), KittyEncoder::kChunkSize) << "chunk " << i;
        }
        EXPECT_LE(command.payload.size(), KittyEncoder::kChunkSize);
        if (i > 0) {
            EXPECT_EQ(command.keys.size(), 2u) << "only m and q after the first chunk";
        }
        // The chunks are pieces of one base64 text, so they are joined before decoding rather than
        // decoded one by one.
        data += command.payload;
    }
    // Nothing but the commands, back to back.
    EXPECT_EQ(out.rfind("\033_G", 0), 0u);
    // The terminator is two characters long, so its last occurrence has to start two before the
    // end; any text after it would shift that.
    EXPECT_EQ(out.rfind("\033\\"), out.size() - 2);
    std::size_t joints = 0;
    // Counts the places where a terminator is followed directly by the next introducer. Three
    // commands have two such joints; a stray byte between them would make one disappear.
    for (std::size_t at = out.find("\033\\\033_G"); at != std::string::npos;
         at = out.find("\033\\\033_G", at + 1)) {
        ++joints;
    }
    EXPECT_EQ(joints + 1, commands.size());

    const KittyCommand& first = commands.front();
    EXPECT_EQ(first.Key("a"), "T");
    EXPECT_EQ(first.Key("i"), std::to_string(KittyEncoder::kImageId));
    EXPECT_EQ(first.Key("p"), std::to_string(KittyEncoder::kPlacementId));
    EXPECT_EQ(first.Key("C"), "1");
    EXPECT_EQ(first.keys.count("z"), 0u) << "placed over the text";
    EXPECT_EQ(first.Key("f"), "100");

    // Drawn pixels opaque in their colour; undrawn ones clear, for the cells below to show.
    const RgbImage image = DecodeKittyImage(first.keys, data);
    // These stop the test on a wrong size, because the loops below use the image's size to address
    // the surface.
    ASSERT_EQ(image.width, area.Width());
    ASSERT_EQ(image.height, area.Height());
    int wrong = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t index = surface.IndexAt(area.x0 + x, area.y0 + y);
            const bool drawn = index != PixelSurface::kUndrawn;
            // Looked up for undrawn pixels too, so kUndrawn must be a valid palette index; the
            // colour is compared only where the pixel is drawn.
            const std::uint32_t want = Rgb(surface.Palette()[index]);
            // The increment is reached only for a wrong pixel, so all of them are counted while
            // just the first five are reported.
            if ((image.Alpha(x, y) != (drawn ? 255 : 0) || (drawn && image.At(x, y) != want)) &&
                ++wrong <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                              << image.At(x, y) << " alpha " << std::dec << image.Alpha(x, y)
                              << ", drawn " << std::hex << want << (drawn ? "" : " (undrawn)");
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Pictures, KittyFrames, testing::ValuesIn(kFrames),
                         [](const testing::TestParamInfo<FrameCase>& info) {
                             return info.param.name;
                         });

TEST(KittyEncoder, NoisyPicturesNeedManyChunks) {
    PixelSurface surface;
    Draw(Picture::Noise, surface);
    KittyEncoder encoder;
    std::string out;
    encoder.Encode(surface, kWhole, out);
    // Makes sure the Noise frames really exercise chunking: if they shrank to one command, the
    // checks on continued chunks would have nothing to test.
    EXPECT_GT(KittyCommands(out).size(), 10u);
}

TEST(KittyEncoder, AnEmptyAreaSendsNothing) {
    PixelSurface surface;
    Draw(Picture::Run, surface);
    KittyEncoder encoder;
    // Empty in three ways: by default, by starting at column 700 just right of the surface, and by
    // having no width.
    for (const PixelRect area : {PixelRect{}, PixelRect{700, 0, 800, 700}, PixelRect{5, 5, 5, 9}}) {
        std::string out = "kept";
        encoder.Encode(surface, area, out);
        EXPECT_EQ(out, "kept");
        EXPECT_EQ(encoder.Payload(), "");
    }
}

// The indexed PNG is as narrow as the palette allows: the smallest frames for few colours.
TEST(KittyEncoder, PngBitDepthFollowsThePaletteSize) {
    struct DepthCase {
        int colours; // drawn, besides undrawn black
        int depth;
    };
    // Undrawn takes one palette entry as well: 3 colours make 4 entries and fit 2 bits, 4 make 5
    // and need 4 bits since PNG has no depth of 3, and 255 make 256, the most that 8 bits can
    // index.
    for (const DepthCase c : {DepthCase{0, 1}, DepthCase{1, 1}, DepthCase{3, 2}, DepthCase{4, 4},
                              DepthCase{15, 4}, DepthCase{16, 8}, DepthCase{255, 8}}) {
        PixelSurface surface;
        for (int i = 0; i < c.colours; ++i) {
            // Greys from 0x010101 up to 0xffffff for i = 254: all different and none black, so
            // each adds an entry of its own.
            surface.Set(i % 700, i / 700, 0x010101u * static_cast<std::uint32_t>(i + 1));
        }
        KittyEncoder encoder;
        std::string out;
        encoder.Encode(surface, kWhole, out);
        const std::string& png = encoder.Payload();
        // The depth is byte 24 and the colour type byte 25: 8 bytes of signature, 4 of length,
        // "IHDR" at 12, then width and height with 4 bytes each.
        ASSERT_GT(png.size(), 26u);
        ASSERT_EQ(png.substr(12, 4), "IHDR");
        EXPECT_EQ(png[24], c.depth) << c.colours << " colours";
        EXPECT_EQ(png[25], 3) << "palette colour type";
    }
}

} // namespace

namespace {

struct HoleCase {
    const char* name;
    Picture picture;
    KittyLayer layer;
};

class KittyHoles : public testing::TestWithParam<HoleCase> {};

// Holes in surface coordinates, anywhere: inside the area, across its edge, outside it. Over the
// text, holes and undrawn pixels are fully transparent; under it, opaque black, and only there
// does the image go below the text (z=-1).
TEST_P(KittyHoles, AreClearOverTheTextAndBlackUnderItAndNothingDrawnOutsideThemIs) {
    const HoleCase& c = GetParam();
    PixelSurface surface;
    Draw(c.picture, surface);
    const PixelRect area{13, 7, 613, 457};
    // The first hole shares the area's top left corner. The third passes its right and bottom
    // edges, so only 13 by 17 pixels of it lie in the image, and the last must have no effect.
    const std::vector<PixelRect> holes = {
        {13, 7, 73, 33}, {30, 100, 36, 113}, {600, 440, 650, 470}, {800, 800, 900, 900}};
    KittyEncoder encoder;
    std::string out;
    encoder.Encode(surface, area, out, holes, c.layer);
    const std::vector<KittyCommand> commands = KittyCommands(out);
    ASSERT_FALSE(commands.empty());
    const bool under = c.layer == KittyLayer::UnderText;
    // A missing key reads as an empty string, so over the text no z is expected at all.
    EXPECT_EQ(commands.front().Key("z"), under ? "-1" : "");
    EXPECT_EQ(commands.front().Key("i"), std::to_string(KittyEncoder::kImageId));
    std::string data;
    for (const KittyCommand& command : commands) {
        data += command.payload;
    }
    // Even with every palette entry taken, holes need none of their own.
    EXPECT_EQ(commands.front().Key("f"), "100");
    const RgbImage image = DecodeKittyImage(commands.front().keys, data);
    ASSERT_EQ(image.width, area.Width());
    ASSERT_EQ(image.height, area.Height());
    int wrong = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Holes and surface are both addressed in surface coordinates, so image pixel (0, 0)
            // is checked as (13, 7).
            const int sx = area.x0 + x, sy = area.y0 + y;
            const bool hole = std::any_of(holes.begin(), holes.end(),
                                          [&](const PixelRect& h) { return h.Contains(sx, sy); });
            const std::uint8_t index = surface.IndexAt(sx, sy);
            const int alpha = image.Alpha(x, y);
            const bool clear = hole || index == PixelSurface::kUndrawn;
            const bool right =
                clear ? (under ? alpha == 255 && image.At(x, y) == 0 : alpha == 0)
                      : alpha == 255 && image.At(x, y) == Rgb(surface.Palette()[index]);
            if (!right && ++wrong <= 5) {
                ADD_FAILURE() << "pixel (" << sx << ", " << sy << ") alpha " << alpha
                              << (hole ? " in a hole" : "");
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, KittyHoles,
    testing::Values(HoleCase{"Run", Picture::Run, KittyLayer::OverText},
                    HoleCase{"Undrawn", Picture::Undrawn, KittyLayer::OverText},
                    HoleCase{"FullPalette", Picture::Noise, KittyLayer::OverText},
                    HoleCase{"RunUnderText", Picture::Run, KittyLayer::UnderText},
                    HoleCase{"UndrawnUnderText", Picture::Undrawn, KittyLayer::UnderText},
                    HoleCase{"FullPaletteUnderText", Picture::Noise, KittyLayer::UnderText}),
    [](const testing::TestParamInfo<HoleCase>& info) { return info.param.name; });

} // namespace
