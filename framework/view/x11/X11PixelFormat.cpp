/*
 * Turns ARGB bitmap pixels into ZPixmap bytes in the layout an X visual asks for, and cuts an area
 * into pieces whose data stays under a size limit. Both jobs measure rows with RowBytes, so the
 * size the split plans for is the size the conversion writes. RowBytes and the split divide by
 * fields of the format, which is why a format has to pass Supported before it is used here.
 */
#include "framework/view/x11/X11PixelFormat.h"

#include <algorithm>
#include <cstring>

#include "framework/graphics/LICE.h"

namespace {

constexpr bool kLittleEndianHost = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

struct Channel {
    int shift = 0;
    uint32_t max = 0;
};

// Splits a mask into its position and its largest value: 0xf800 is shifted right 11 times and
// leaves 31. Without the early return an empty mask would loop forever. The mask is taken to be
// one unbroken run of bits.
Channel ChannelOf(uint32_t mask) {
    Channel c;
    if (!mask)
        return c;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++c.shift;
    }
    c.max = mask;
    return c;
}

uint32_t Scale(uint32_t v, const Channel& c) {
    if (c.max == 255)
        return v << c.shift;
    // Adding 127 rounds to the nearest step: with max 31, v = 128 gives (3968 + 127) / 255 = 16,
    // and v = 255 gives 31.
    return ((v * c.max + 127) / 255) << c.shift;
}

} // namespace

bool X11PixelFormat::Supported() const {
    return trueColor && (bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32) &&
           depth > 0 && depth <= bitsPerPixel && scanlinePad > 0 && scanlinePad % 8 == 0 &&
           redMask && greenMask && blueMask;
}

size_t X11PixelFormat::RowBytes(int width) const {
    const size_t bits = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(bitsPerPixel);
    const size_t pad = static_cast<size_t>(scanlinePad);
    // Rounds up to whole pad units: 3 pixels of 16 bits are 48 bits, which a pad of 32 turns into
    // 64 bits, or 8 bytes.
    return (bits + pad - 1) / pad * pad / 8;
}

void ConvertArgbToX11(const LICE_IBitmap& src, const IRECT& area, const X11PixelFormat& fmt,
                      uint8_t* out) {
    const int w = area.W(), h = area.H();
    const size_t rowBytes = fmt.RowBytes(w);
    const int bytesPerPixel = fmt.bitsPerPixel / 8;
    const Channel r = ChannelOf(fmt.redMask), g = ChannelOf(fmt.greenMask),
                  b = ChannelOf(fmt.blueMask);
    // Shifting a 32-bit value by 32 is undefined, so full depth gets its mask directly.
    const uint32_t depthBits = fmt.depth >= 32 ? 0xffffffffu : ((1u << fmt.depth) - 1u);
    const uint32_t fill = depthBits & ~(fmt.redMask | fmt.greenMask | fmt.blueMask);
    const bool fast = kLittleEndianHost && bytesPerPixel == 4 && !fmt.msbFirst &&
                      fmt.redMask == 0xff0000u && fmt.greenMask == 0xff00u && fmt.blueMask == 0xffu;
    const uint8_t* bits = src.getBits();
    const size_t span = static_cast<size_t>(src.getRowSpan()) * 4;

    for (int row = 0; row < h; ++row) {
        const uint8_t* s =
            bits + static_cast<size_t>(area.T + row) * span + static_cast<size_t>(area.L) * 4;
        uint8_t* d = out + static_cast<size_t>(row) * rowBytes;
        if (fast) {
            // Bytes A, R, G, B read as one little-endian word and swapped are the server's
            // B, G, R, A; the alpha byte is then replaced.
            for (int i = 0; i < w; ++i, s += 4, d += 4) {
                uint32_t v;
                std::memcpy(&v, s, 4);
                v = (__builtin_bswap32(v) & 0x00ffffffu) | fill;
                std::memcpy(d, &v, 4);
            }
        } else {
            for (int i = 0; i < w; ++i, s += 4) {
                const uint32_t p = Scale(s[1], r) | Scale(s[2], g) | Scale(s[3], b) | fill;
                for (int k = 0; k < bytesPerPixel; ++k) {
                    const int shift = fmt.msbFirst ? 8 * (bytesPerPixel - 1 - k) : 8 * k;
                    *d++ = static_cast<uint8_t>(p >> shift);
                }
            }
        }
        // Whatever lies between d and the next row is padding; zeroing it keeps old buffer
        // contents out of the image.
        std::fill(d, out + static_cast<size_t>(row + 1) * rowBytes, uint8_t{0});
    }
}

std::vector<IRECT> SplitForPutImage(const IRECT& area, const X11PixelFormat& fmt,
                                    size_t maxDataBytes) {
    std::vector<IRECT> pieces;
    if (area.W() <= 0 || area.H() <= 0)
        return pieces;
    int cols = area.W();
    // The estimate ignores padding, so it can still be too wide, and cols - 1 makes each pass
    // shrink. With 16 bits, a pad of 32 and a limit of 6 bytes, 10 columns become 3 (8 bytes),
    // then 2 (4 bytes).
    while (cols > 0 && fmt.RowBytes(cols) > maxDataBytes)
        cols = std::min(cols - 1,
                        static_cast<int>(maxDataBytes * 8 / static_cast<size_t>(fmt.bitsPerPixel)));
    if (cols <= 0)
        return pieces;
    // At least 1, because a row of cols pixels is known to fit by now; the band loop below relies
    // on that to advance.
    const int rows = static_cast<int>(
        std::min<size_t>(maxDataBytes / fmt.RowBytes(cols), static_cast<size_t>(area.H())));
    for (int top = area.T; top < area.B; top += rows)
        for (int left = area.L; left < area.R; left += cols)
            pieces.emplace_back(left, top, std::min(left + cols, area.R),
                                std::min(top + rows, area.B));
    return pieces;
}
