/*
 * Checks the drawing calls that place a strip or one of its frames on a larger bitmap: clipping,
 * the choice of copy mode and the start of each frame. The fixture paints the target in one
 * background colour and fills the source with pixels that hold their own coordinates. Reading one
 * target pixel then tells which source pixel arrived there, and counting the changed pixels shows
 * that nothing was drawn outside the expected area.
 */
#include "framework/graphics/Blit.h"

#include "framework/graphics/LICE.h"

#include "GraphicsTestSupport.h"

#include <gtest/gtest.h>

using graphics_test::Argb;
using graphics_test::Fill;
using graphics_test::GetPixel;
using graphics_test::SetPixel;

namespace {

// As a coded pixel this would be column 1 of row 770 (2 + 3 * 256). No strip here is that tall, so
// a copied pixel is never mistaken for background.
const Argb kBackground{255, 1, 2, 3};

// Opaque pixels that name their own coordinates.
Argb Coded(int x, int y) {
    // Rows need two bytes because strips reach 541 rows: row 358 is stored as 102 and 1. Columns
    // have one byte, so strips must stay within 256 pixels of width.
    return {255, uint8_t(x), uint8_t(y & 0xff), uint8_t(y >> 8)};
}

class GraphicsStripBlitTest : public testing::Test {
protected:
    void SetUp() override { Fill(back, kBackground); }

    // The strip points at the shared member image, so the next call changes the pixels under any
    // strip returned earlier.
    IBitmapStrip CodedStrip(int w, int h, int n, bool horizontal) {
        image.resize(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                SetPixel(image, x, y, Coded(x, y));
        return IBitmapStrip(&image, w, h, n, horizontal);
    }

    int ChangedPixels() {
        int n = 0;
        for (int y = 0; y < back.getHeight(); ++y)
            for (int x = 0; x < back.getWidth(); ++x)
                n += GetPixel(back, x, y) != kBackground;
        return n;
    }

    LICE_SysBitmap back{454, 286};
    LICE_MemBitmap image;
};

} // namespace

TEST_F(GraphicsStripBlitTest, ClipsToDrawRectAndMovesSourceOrigin) {
    const IBitmapStrip strip = CodedStrip(50, 50, 1, false);
    // The draw area starts 20 columns into the destination, so the source starts at column 20 as
    // well and 30 of 50 columns remain.
    EXPECT_TRUE(BlitBitmap(&back, IRECT(120, 0, 454, 286), &strip, IRECT(100, 100, 150, 150), 0, 0,
                           nullptr));
    EXPECT_EQ(GetPixel(back, 119, 120), kBackground);
    EXPECT_EQ(GetPixel(back, 120, 100), Coded(20, 0));
    EXPECT_EQ(GetPixel(back, 149, 149), Coded(49, 49));
    EXPECT_EQ(GetPixel(back, 150, 120), kBackground);
    EXPECT_EQ(ChangedPixels(), 30 * 50);
}

TEST_F(GraphicsStripBlitTest, SourceOffsetAddsToClipping) {
    const IBitmapStrip strip = CodedStrip(40, 40, 1, false);
    // The draw area cuts 5 rows off the top, which add to the offset: the first visible row is 7 +
    // 5 = 12, while the column stays at 5. Ten columns by five rows remain.
    BlitBitmap(&back, IRECT(0, 15, 454, 286), &strip, IRECT(10, 10, 20, 20), 5, 7, nullptr);
    EXPECT_EQ(GetPixel(back, 10, 15), Coded(5, 12));
    EXPECT_EQ(GetPixel(back, 19, 19), Coded(14, 16));
    EXPECT_EQ(ChangedPixels(), 10 * 5);
}

TEST_F(GraphicsStripBlitTest, RectanglesThatOnlyTouchOrAreEmptyDrawNothing) {
    const IBitmapStrip strip = CodedStrip(50, 50, 1, false);
    struct Case {
        IRECT draw, dest;
    };
    // Right and bottom edges are exclusive, so an area ending at 120 shares no pixel with one
    // starting at 120. Drawing nothing still counts as success.
    const Case cases[] = {
        {IRECT(0, 0, 120, 286), IRECT(120, 100, 170, 150)},
        {IRECT(100, 0, 454, 286), IRECT(50, 100, 100, 150)},
        {IRECT(0, 0, 454, 100), IRECT(10, 100, 60, 150)},
        {IRECT(0, 150, 454, 286), IRECT(10, 100, 60, 150)},
        {IRECT(), IRECT(10, 10, 60, 60)},
        {IRECT(0, 0, 454, 286), IRECT()},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(BlitBitmap(&back, c.draw, &strip, c.dest, 0, 0, nullptr));
        EXPECT_EQ(ChangedPixels(), 0) << c.dest.L << "," << c.dest.T << " in " << c.draw.L << ","
                                      << c.draw.T << "," << c.draw.R << "," << c.draw.B;
    }
}

TEST_F(GraphicsStripBlitTest, StripWithoutBitmapDrawsNothing) {
    // The same shape a failed load returns: no bitmap, zero size, but the frame count kept.
    const IBitmapStrip missing(nullptr, 0, 0, 180, false);
    EXPECT_TRUE(
        BlitBitmapFrame(&back, IRECT(0, 0, 454, 286), &missing, IRECT(0, 0, 50, 50), 3, nullptr));
    EXPECT_TRUE(
        BlitBitmap(&back, IRECT(0, 0, 454, 286), nullptr, IRECT(0, 0, 50, 50), 0, 0, nullptr));
    EXPECT_EQ(ChangedPixels(), 0);
}

// Plain copy keeps the source alpha byte; every other method copies weighted by source alpha.
TEST_F(GraphicsStripBlitTest, BlendMethodSelectsCopyMode) {
    image.resize(1, 1);
    SetPixel(image, 0, 0, {128, 200, 200, 200});
    const IBitmapStrip strip(&image, 1, 1, 1, false);
    const Argb plain{128, 200, 200, 200};
    // Source alpha 128 over black: 200 + (0 - 200) * 127 / 256 = 200 - 99 = 101, and the alpha sum
    // 255 + 128 is capped at 255.
    const Argb weighted{255, 101, 101, 101};
    struct Case {
        const IChannelBlend* blend;
        Argb expected;
    };
    const IChannelBlend clobber(IChannelBlend::kBlendClobber), none(IChannelBlend::kBlendNone),
        unknown(42);
    const Case cases[] = {
        {&clobber, plain}, {&none, weighted}, {&unknown, weighted}, {nullptr, weighted}};
    for (const Case& c : cases) {
        // Repainted for each case, since a weighted copy depends on what the previous one left
        // behind.
        Fill(back, {255, 0, 0, 0});
        BlitBitmap(&back, IRECT(0, 0, 454, 286), &strip, IRECT(3, 3, 4, 4), 0, 0, c.blend);
        EXPECT_EQ(GetPixel(back, 3, 3), c.expected) << (c.blend ? c.blend->mMethod : -1);
    }
    // Weight 0 draws nothing even with the method that otherwise overwrites the target.
    const IChannelBlend zeroWeight(IChannelBlend::kBlendClobber, 0.0f);
    Fill(back, kBackground);
    BlitBitmap(&back, IRECT(0, 0, 454, 286), &strip, IRECT(3, 3, 4, 4), 0, 0, &zeroWeight);
    EXPECT_EQ(ChangedPixels(), 0);
}

TEST_F(GraphicsStripBlitTest, FrameOffsets) {
    struct Case {
        int w, h, n;
        bool horizontal;
        int frame, srcX, srcY;
    };
    // Frames count from 1, and lower numbers give the first frame. The start is (frame - 1) *
    // length / n, rounded to nearest only at the end: frame 91 of 180 in 541 rows starts at 270.5,
    // so 271, and frame 3 of 3 in 100 rows at 66.7, so 67. Multiplying a whole frame height of 33
    // would give 66. A strip with a single frame ignores the number.
    const Case cases[] = {
        {30, 360, 180, false, 1, 0, 0},     {30, 360, 180, false, 0, 0, 0},
        {30, 360, 180, false, -4, 0, 0},    {30, 360, 180, false, 2, 0, 2},
        {30, 360, 180, false, 180, 0, 358}, {30, 541, 180, false, 2, 0, 3},
        {30, 541, 180, false, 91, 0, 271},  {30, 100, 3, false, 2, 0, 33},
        {30, 100, 3, false, 3, 0, 67},      {30, 100, 1, false, 5, 0, 0},
        {100, 30, 3, true, 2, 33, 0},       {100, 30, 3, true, 3, 67, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.w << "x" << c.h << " / " << c.n << " frame " << c.frame);
        const IBitmapStrip strip = CodedStrip(c.w, c.h, c.n, c.horizontal);
        Fill(back, kBackground);
        // A destination of one pixel shows just the first pixel of the frame, which is its origin
        // in the strip.
        EXPECT_TRUE(BlitBitmapFrame(&back, IRECT(0, 0, 454, 286), &strip, IRECT(5, 5, 6, 6),
                                    c.frame, nullptr));
        EXPECT_EQ(GetPixel(back, 5, 5), Coded(c.srcX, c.srcY));
    }
}
