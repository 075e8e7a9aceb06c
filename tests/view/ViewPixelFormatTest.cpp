/*
 * Converts a tiny picture of known channel values to several X11 pixel layouts and compares exact
 * bytes, then checks how an image is cut into pieces under a byte limit. The tests alter the base
 * format from Rgb888 to reach the other layouts. Output buffers start as 0xee, a value no check
 * expects, so a byte left unwritten shows up. ExpectTiling counts how often the pieces cover a
 * pixel.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/graphics/LICE.h"
#include "framework/view/x11/X11PixelFormat.h"

namespace {

// Depth 24 still takes 32 bits a pixel, leaving one byte without colour: the cases below expect 0
// there, but 0xff at depth 32.
X11PixelFormat Rgb888(int depth = 24, bool msbFirst = false) {
    X11PixelFormat f;
    f.depth = depth;
    f.bitsPerPixel = 32;
    f.scanlinePad = 32;
    f.redMask = 0xff0000;
    f.greenMask = 0xff00;
    f.blueMask = 0xff;
    f.msbFirst = msbFirst;
    f.trueColor = true;
    return f;
}

// A 3 x 2 bitmap whose pixel (x, y) is alpha 0x40, red 10x+1, green 20y+2, blue 7.
LICE_MemBitmap& Sample() {
    static LICE_MemBitmap bmp(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // The row span counts pixels, hence the factor 4, and may exceed the width.
            uint8_t* p = bmp.getBits() + (static_cast<size_t>(y) * bmp.getRowSpan() + x) * 4;
            p[0] = 0x40;
            p[1] = static_cast<uint8_t>(10 * x + 1);
            p[2] = static_cast<uint8_t>(20 * y + 2);
            p[3] = 7;
        }
    return bmp;
}

TEST(ViewPixelFormat, ConvertsTheAreaToTheVisualsLayout) {
    struct Case {
        const char* name;
        X11PixelFormat fmt;
        std::vector<uint8_t> firstPixel; // of area (1, 1, 3, 2): x 1, y 1
    };
    // Blue 7 tells rounding from truncation: 7 * 31 / 255 is 0.85, expected as 1, while dropping
    // the low three bits would give 0.
    X11PixelFormat rgb565;
    rgb565.depth = 16;
    rgb565.bitsPerPixel = 16;
    rgb565.scanlinePad = 32;
    rgb565.redMask = 0xf800;
    rgb565.greenMask = 0x07e0;
    rgb565.blueMask = 0x001f;
    rgb565.trueColor = true;
    // red 11 -> 1 of 31, green 22 -> 5 of 63, blue 7 -> 1 of 31: 0x08a1.
    const Case cases[] = {
        {"depth 24, LSB first", Rgb888(), {7, 22, 11, 0}},
        {"depth 24, MSB first", Rgb888(24, true), {0, 11, 22, 7}},
        {"depth 32 is opaque", Rgb888(32), {7, 22, 11, 0xff}},
        {"16 bits 565", rgb565, {0xa1, 0x08}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.fmt.Supported()) << c.name;
        const IRECT area(1, 1, 3, 2);
        std::vector<uint8_t> out(c.fmt.RowBytes(area.W()) * area.H(), 0xee);
        ConvertArgbToX11(Sample(), area, c.fmt, out.data());
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + c.firstPixel.size()),
                  c.firstPixel)
            << c.name;
    }
}

TEST(ViewPixelFormat, RowsArePaddedToTheScanlinePad) {
    X11PixelFormat f = Rgb888();
    f.bitsPerPixel = 24;
    // Three pixels take 9 bytes, padded to 12 by the 32-bit pad; four fill 12 exactly.
    EXPECT_EQ(f.RowBytes(3), 12u);
    EXPECT_EQ(f.RowBytes(4), 12u);
    std::vector<uint8_t> out(f.RowBytes(3) * 2, 0xee);
    ConvertArgbToX11(Sample(), IRECT(0, 0, 3, 2), f, out.data());
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[2], 1);
    EXPECT_EQ(out[6], 7); // pixel 2 of row 0
    EXPECT_EQ(out[8], 21);
    EXPECT_EQ(out[9], 0);  // padding
    EXPECT_EQ(out[12], 7); // row 1 starts after the pad
}

TEST(ViewPixelFormat, UnsupportedVisuals) {
    X11PixelFormat pseudo = Rgb888();
    pseudo.trueColor = false;
    X11PixelFormat oneBit = Rgb888();
    oneBit.bitsPerPixel = 1;
    EXPECT_FALSE(pseudo.Supported());
    EXPECT_FALSE(oneBit.Supported());
    EXPECT_FALSE(X11PixelFormat().Supported());
}

// The pieces cover the area exactly once and each fits the request.
void ExpectTiling(const IRECT& area, const std::vector<IRECT>& pieces, const X11PixelFormat& f,
                  size_t limit) {
    std::vector<int> hits(static_cast<size_t>(area.W() * area.H()), 0);
    for (const IRECT& p : pieces) {
        EXPECT_LE(f.RowBytes(p.W()) * p.H(), limit);
        for (int y = p.T; y < p.B; ++y)
            for (int x = p.L; x < p.R; ++x)
                ++hits[static_cast<size_t>((y - area.T) * area.W() + (x - area.L))];
    }
    for (int h : hits)
        ASSERT_EQ(h, 1);
}

TEST(ViewPixelFormat, SplitsImagesIntoRequestsTheServerAccepts) {
    const X11PixelFormat f = Rgb888();
    const IRECT full(0, 0, 454, 286);
    // Without BIG-REQUESTS a request holds at most 262140 bytes: the whole editor needs two.
    const size_t classic = 262140 - 24;
    // A row is 454 * 4 = 1816 bytes, so 144 rows fit into 262116 bytes, and two pieces can cover
    // the 286 rows.
    const auto pieces = SplitForPutImage(full, f, classic);
    EXPECT_EQ(pieces.size(), 2u);
    ExpectTiling(full, pieces, f, classic);

    EXPECT_EQ(SplitForPutImage(full, f, 1u << 24).size(), 1u);

    // A limit below one row splits the rows as well.
    const IRECT knob(191, 167, 264, 240);
    // A row of 73 pixels is 292 bytes, and 100 bytes hold 25 pixels, so a row needs at least three
    // pieces.
    const auto narrow = SplitForPutImage(knob, f, 100);
    EXPECT_GT(narrow.size(), 73u);
    ExpectTiling(knob, narrow, f, 100);

    // Three bytes cannot hold one 4-byte pixel, so the answer is no pieces at all, as it is for an
    // area of zero width.
    EXPECT_TRUE(SplitForPutImage(knob, f, 3).empty());
    EXPECT_TRUE(SplitForPutImage(IRECT(5, 5, 5, 9), f, classic).empty());
}

} // namespace
