/*
 * Turns part of a palette surface into an indexed PNG and wraps that in kitty graphics commands.
 * Encode clips the area, has WritePng fill payload_ through libpng, then converts it to base64 and
 * cuts it into chunks. WritePng points libpng at the surface's own rows and copies only those a
 * hole crosses. An empty payload_ after Encode means that nothing was appended, which callers use
 * as the sign of failure.
 */
#include "picture/KittyEncoder.h"

#include <algorithm>
#include <csetjmp>

#include <png.h>
#include <zlib.h>

#include "terminal/EscapeSequences.h"

namespace kurvalina {

namespace {

// Run-length matching only: it keeps the long black runs of a sparse picture as small as the
// slowest full search does within a few bytes, at a twentieth of the time.
constexpr int kStrategy = Z_RLE;
constexpr int kLevel = 6;

// libpng calls this for each piece of the file; the io pointer is the string given to
// png_set_write_fn. It only appends, so the string must be empty when writing starts.
void AppendToString(png_structp png, png_bytep data, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), size);
}

// A function is passed because libpng, given null, falls back to a flush that treats the io
// pointer as a FILE.
void NoFlush(png_structp) {}

// Picks the smallest depth a PNG palette allows. The undrawn entry counts too: two drawn colours
// make 3 entries and need 2 bits, and 17 entries need 8.
int BitDepthFor(std::size_t colours) {
    return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

// libpng reports errors by a long jump back here; nothing with a destructor lives in between.
bool WriteIndexedPng(const std::vector<png_color>& palette, const std::vector<png_byte>& alpha,
                     int bitDepth, int width, int height, const std::vector<png_bytep>& rows,
                     std::string& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // The null test must come first, as setjmp is reached only with both structures made. setjmp
    // gives 0 on the direct call and non-zero when libpng jumps back after an error, so one branch
    // cleans up for both cases.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, AppendToString, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 bitDepth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // Palette entries beyond the end of the tRNS list count as opaque, so a list of one value
    // affects index 0 alone.
    if (!alpha.empty()) {
        png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    }
    // Filters only turn the black runs into noise around each line of the picture.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, kLevel);
    png_set_compression_strategy(png, kStrategy);
    png_write_info(png, info);
    // The rows hold one byte per pixel; libpng packs them to bitDepth, eight pixels to a byte at
    // depth 1. It has to follow png_write_info, which sets the depth this call looks at.
    png_set_packing(png);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

void AppendBase64(std::string_view bytes, std::string& out) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts to unsigned char keep bytes from 0x80 up from being sign-extended over the
        // other bits of v. Bytes 4D 61 6E give the indices 19, 22, 5, 46, or "TWFu".
        const std::uint32_t v = (std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16) |
                                (std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8) |
                                static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes are left over, and the missing low bits stay zero: 4D alone becomes "TQ==",
    // 4D 61 becomes "TWE=".
    if (i < bytes.size()) {
        std::uint32_t v = std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16;
        const bool two = i + 1 < bytes.size();
        if (two) {
            v |= std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8;
        }
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += two ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
}

bool KittyEncoder::WritePng(const PixelSurface& surface, PixelRect area,
                            const std::vector<PixelRect>& holes, KittyLayer layer) {
    const std::vector<std::uint32_t>& colours = surface.Palette();
    std::vector<png_color> palette;
    for (std::uint32_t c : colours) {
        // Red sits in the lowest byte of a surface colour, blue in the third: 0x0000ff is pure
        // red.
        palette.push_back({static_cast<png_byte>(c & 0xff), static_cast<png_byte>((c >> 8) & 0xff),
                           static_cast<png_byte>((c >> 16) & 0xff)});
    }
    // Over the text, undrawn is the only transparent entry; under it, none is.
    const std::vector<png_byte> alpha =
        layer == KittyLayer::OverText ? std::vector<png_byte>{0} : std::vector<png_byte>{};
    // The surface's rows are the indexed image already: the rows point into it, except where a
    // hole crosses them, which is undrawn in a copy.
    const int width = area.Width();
    pixels_.clear();
    // Offsets are kept instead of pointers because pixels_ may move as it grows; the row pointers
    // are taken only once all the copies are in. The added 1 leaves 0 free to mean no copy.
    std::vector<std::size_t> copied; // per row, 1 + where its copy starts in pixels_, or 0
    for (int y = area.y0; y < area.y1; ++y) {
        copied.push_back(0);
        for (const PixelRect& h : holes) {
            const PixelRect cut = h.Intersect({area.x0, y, area.x1, y + 1});
            if (cut.Empty()) {
                continue;
            }
            // Holes that share a row share its one copy.
            if (copied.back() == 0) {
                copied.back() = pixels_.size() + 1;
                pixels_.insert(pixels_.end(), surface.Row(y) + area.x0, surface.Row(y) + area.x1);
            }
            std::uint8_t* row = pixels_.data() + copied.back() - 1;
            std::fill(row + (cut.x0 - area.x0), row + (cut.x1 - area.x0), PixelSurface::kUndrawn);
        }
    }
    std::vector<png_bytep> rows;
    for (int y = area.y0; y < area.y1; ++y) {
        const std::size_t copy = copied[y - area.y0];
        // The cast only satisfies libpng's signature: writing an image does not change its rows.
        rows.push_back(copy != 0 ? pixels_.data() + copy - 1
                                 : const_cast<png_bytep>(surface.Row(y) + area.x0));
    }
    return WriteIndexedPng(palette, alpha, BitDepthFor(palette.size()), width, area.Height(), rows,
                           payload_);
}

void KittyEncoder::Encode(const PixelSurface& surface, PixelRect area, std::string& out,
                          const std::vector<PixelRect>& holes, KittyLayer layer) {
    area = area.Intersect(surface.Area());
    // Cleared before the first return, so Payload never shows an earlier image after a call that
    // sent nothing.
    payload_.clear();
    if (area.Empty()) {
        return;
    }
    if (!WritePng(surface, area, holes, layer)) {
        // libpng may have written part of the file before it failed.
        payload_.clear();
        return;
    }
    std::string data;
    AppendBase64(payload_, data);

    out += kKittyCommand;
    out += "a=T,f=100,i=";
    AppendNumber(out, kImageId);
    out += ",p=";
    AppendNumber(out, kPlacementId);
    // The first command's keys stay open here: the loop adds the m key and the semicolon that ends
    // them.
    out += layer == KittyLayer::OverText ? ",q=2,C=1" : ",q=2,C=1,z=-1";
    for (std::size_t at = 0; at < data.size(); at += kChunkSize) {
        if (at > 0) {
            out += kKittyCommand;
            out += "q=2";
        }
        // m=1 says more follows, m=0 closes the image. 10000 characters go as 4096, 4096 and 1808,
        // with m=0 on the third; exactly 4096 go as one command with m=0.
        out += at + kChunkSize < data.size() ? ",m=1;" : ",m=0;";
        out.append(data, at, kChunkSize);
        out += kStringEnd;
    }
}

} // namespace kurvalina
