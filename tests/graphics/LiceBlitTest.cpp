/*
 * Checks bitmap storage and LICE_Blit by comparing pixels with values worked out apart from the
 * blit. Pixels travel as Argb, four bytes with alpha first: a test writes them with SetPixel or
 * Fill, blits, and reads them back with GetPixel. ReferenceAlphaCopy supplies the expected result
 * for the exhaustive and the random alpha tests, while a table of fixed numbers holds the blit to
 * the same rounding without that helper. The clipping test stores a source pixel's own coordinates
 * in its colour, so a misplaced pixel is recognisable. The random tests use fixed seeds, which
 * makes a failing round repeatable.
 */
#include "framework/graphics/LICE.h"

#include "GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

using graphics_test::Argb;
using graphics_test::Fill;
using graphics_test::GetPixel;
using graphics_test::PixelAt;
using graphics_test::SetPixel;

namespace {

constexpr int kAlphaCopy = LICE_BLIT_MODE_COPY | LICE_BLIT_USE_ALPHA;

// The source-alpha copy written out plainly, one pixel at a time.
Argb ReferenceAlphaCopy(const Argb& s, const Argb& d) {
    const int sa = s[0];
    // Zero alpha has to return early, because the formula would not give the destination back:
    // source 9 over 1 with c = 255 yields 9 - 8 * 255 / 256 = 9 - 7 = 2 instead of 1.
    if (sa == 0)
        return d;
    Argb out;
    const int c = 255 - sa;
    // The division truncates toward zero, so a fraction is lost on the source's side. Alpha 128
    // gives c = 127: 200 over 100 is 200 - 12700 / 256 = 200 - 49 = 151, and 100 over 200 is 100 +
    // 49 = 149. An arithmetic shift by 8 would round the negative case down and give 150.
    for (int k = 1; k < 4; ++k)
        out[k] = static_cast<uint8_t>(s[k] + (d[k] - s[k]) * c / 256);
    // Alpha adds up and saturates: 200 over 100 gives 255, not the 44 that a wrapped byte would
    // hold.
    out[0] = static_cast<uint8_t>(std::min(255, d[0] + sa));
    return out;
}

Argb BlendOne(const Argb& s, const Argb& d) {
    LICE_MemBitmap src(1, 1), dst(1, 1);
    SetPixel(src, 0, 0, s);
    SetPixel(dst, 0, 0, d);
    LICE_Blit(&dst, &src, 0, 0, 0, 0, 1, 1, 1.0f, kAlphaCopy);
    return GetPixel(dst, 0, 0);
}

} // namespace

// Looks at the columns below getWidth(); the padding at the end of a row is not examined.
bool AllPixelsZero(LICE_IBitmap& bm) {
    for (int y = 0; y < bm.getHeight(); ++y)
        for (int x = 0; x < bm.getWidth(); ++x)
            if (GetPixel(bm, x, y) != Argb{0, 0, 0, 0})
                return false;
    return true;
}

// Run for both storages: heap pixels, which are cleared by hand, and the back buffer's mapped
// pages.
template <class Bitmap> void CheckBitmapStorage() {
    // These widths show the padding to groups of four pixels: 1, 3 and 4 give a span of 4, 5 gives
    // 8 and 454 gives 456.
    for (int w : {1, 3, 4, 5, 454}) {
        Bitmap bm(w, 3);
        EXPECT_EQ(bm.getWidth(), w);
        EXPECT_EQ(bm.getHeight(), 3);
        EXPECT_EQ(bm.getRowSpan(), (w + 3) / 4 * 4);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bm.getBits()) % 64, 0u);
    }

    // Shrinking sizes let the heap carve the new pixels out of ones freed just before.
    const Argb ink{255, 1, 2, 3};
    Bitmap bm(64, 64);
    EXPECT_TRUE(AllPixelsZero(bm));
    for (const auto& [w, h] : {std::pair{64, 32}, {64, 16}, {64, 8}, {454, 286}, {2000, 3}}) {
        // The fill has to come before each resize. On a bitmap that is still zero, a resize that
        // forgot to clear could pass unnoticed.
        Fill(bm, ink);
        ASSERT_TRUE(bm.resize(w, h));
        EXPECT_TRUE(AllPixelsZero(bm)) << "after resizing to " << w << " x " << h;
    }
    Fill(bm, ink);
    // A refused resize must leave the old bitmap whole: still 2000 wide, with ink in its last
    // pixel (1999, 2). Zero by zero, in contrast, is an accepted size with a span of 0.
    EXPECT_FALSE(bm.resize(-1, 4));
    EXPECT_EQ(bm.getWidth(), 2000);
    EXPECT_EQ(GetPixel(bm, 1999, 2), ink);
    EXPECT_TRUE(bm.resize(0, 0));
    EXPECT_EQ(bm.getRowSpan(), 0);
}

TEST(GraphicsBitmapTest, RowSpanIsPaddedBufferAlignedAndNewPixelsZero) {
    {
        SCOPED_TRACE("heap");
        CheckBitmapStorage<LICE_MemBitmap>();
    }
    {
        SCOPED_TRACE("mapped");
        CheckBitmapStorage<LICE_SysBitmap>();
    }
}

// Colour channels carry different values so that a channel mix-up shows.
TEST(GraphicsBlitTest, AlphaCopyBlendTable) {
    struct Case {
        Argb src, dst, expected;
    };
    // Three rows worked out: alpha 64 black over 255 has c = 191 and gives 48705 / 256 = 190;
    // alpha 1 black over 255 gives 64770 / 256 = 253; alpha 254 white over black gives 255 - 255 /
    // 256 = 255, since the quotient truncates to 0. Alpha 0 keeps all four destination bytes, and
    // alpha 255 takes the source colour unchanged.
    const Case cases[] = {
        {{128, 200, 200, 200}, {255, 100, 100, 100}, {255, 151, 151, 151}},
        {{128, 100, 100, 100}, {255, 200, 200, 200}, {255, 149, 149, 149}},
        {{64, 0, 0, 0}, {255, 255, 255, 255}, {255, 190, 190, 190}},
        {{1, 0, 0, 0}, {0, 255, 255, 255}, {1, 253, 253, 253}},
        {{254, 255, 255, 255}, {255, 0, 0, 0}, {255, 255, 255, 255}},
        {{128, 200, 100, 0}, {255, 100, 200, 255}, {255, 151, 149, 126}},
        {{0, 9, 8, 7}, {33, 1, 2, 3}, {33, 1, 2, 3}},
        {{255, 9, 8, 7}, {33, 1, 2, 3}, {255, 9, 8, 7}},
        {{200, 10, 20, 30}, {100, 10, 20, 30}, {255, 10, 20, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "src alpha " << int(c.src[0]) << " colour "
                                        << int(c.src[1]) << " over " << int(c.dst[1]));
        EXPECT_EQ(BlendOne(c.src, c.dst), c.expected);
    }
}

// Every source alpha against every pair of source and destination values, once through the wide
// path (full rows) and once through the narrow paths (slices of 7 pixels); black and white
// sources too, which the shading overlay is mostly made of and which take a shorter path.
TEST(GraphicsBlitTest, AlphaCopyMatchesPixelFormulaForAllInputs) {
    enum Colour { kPattern, kBlack, kWhite };
    // In the pattern each colour channel is a one-to-one function of x, and in the destination
    // each is one of y. The 256 by 256 grid therefore meets every pair of source and destination
    // values in each channel, while destination alpha x + y wraps through all 256 values.
    const auto source = [](Colour colour, int sa, int x) -> Argb {
        switch (colour) {
        case kBlack:
            return {uint8_t(sa), 0, 0, 0};
        case kWhite:
            return {uint8_t(sa), 255, 255, 255};
        default:
            return {uint8_t(sa), uint8_t(x), uint8_t(255 - x), uint8_t(x ^ 0x5a)};
        }
    };
    LICE_MemBitmap src(256, 256), dst(256, 256);
    for (Colour colour : {kPattern, kBlack, kWhite}) {
        for (int sliceWidth : {256, 7}) {
            SCOPED_TRACE(testing::Message() << "colour " << colour << " slice " << sliceWidth);
            // The blit overwrites dst, so the bitmaps are written afresh for each alpha, and the
            // check below computes the old destination pixel again from x and y.
            for (int sa = 0; sa < 256; ++sa) {
                for (int y = 0; y < 256; ++y) {
                    for (int x = 0; x < 256; ++x) {
                        SetPixel(src, x, y, source(colour, sa, x));
                        SetPixel(dst, x, y,
                                 {uint8_t(x + y), uint8_t(y), uint8_t(y), uint8_t(255 - y)});
                    }
                }
                // 256 is not a multiple of 7: after 36 slices x is 252, and min() cuts the last
                // slice to 4 pixels.
                for (int x = 0; x < 256; x += sliceWidth)
                    LICE_Blit(&dst, &src, x, 0, x, 0, std::min(256, x + sliceWidth), 256, 1.0f,
                              kAlphaCopy);
                int mismatches = 0;
                // The limit is tested once per row, so one bad row can still report up to 256
                // failures. The return further down then ends the whole test, not just this alpha.
                for (int y = 0; y < 256 && mismatches < 5; ++y) {
                    for (int x = 0; x < 256; ++x) {
                        const Argb d{uint8_t(x + y), uint8_t(y), uint8_t(y), uint8_t(255 - y)};
                        if (GetPixel(dst, x, y) != ReferenceAlphaCopy(source(colour, sa, x), d)) {
                            ADD_FAILURE() << "sa " << sa << " at " << x << "," << y;
                            ++mismatches;
                        }
                    }
                }
                if (mismatches)
                    return;
            }
        }
    }
}

// Mixed runs of transparent, opaque and partial pixels at odd widths and offsets.
TEST(GraphicsBlitTest, AlphaCopyOfMixedRowsMatchesPixelFormula) {
    std::mt19937 rng(7);
    LICE_MemBitmap src(61, 9), dst(67, 9);
    for (int round = 0; round < 200; ++round) {
        std::vector<Argb> before(67 * 9);
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 61; ++x) {
                const unsigned r = rng();
                const uint8_t pick = r & 3;
                // About a quarter of the pixels is forced transparent and a quarter opaque; the
                // rest take any alpha, which by chance may also be 0 or 255.
                const uint8_t sa = pick == 0 ? 0 : pick == 1 ? 255 : uint8_t(r >> 8);
                SetPixel(src, x, y, {sa, uint8_t(r >> 16), uint8_t(r >> 24), uint8_t(r >> 4)});
            }
            for (int x = 0; x < 67; ++x) {
                const unsigned r = rng();
                SetPixel(dst, x, y,
                         {uint8_t(r), uint8_t(r >> 8), uint8_t(r >> 16), uint8_t(r >> 24)});
                before[y * 67 + x] = GetPixel(dst, x, y);
            }
        }
        // The extremes stay inside both bitmaps: l + w is at most 19 + 41 = 60 of 61 columns, and
        // dx + w at most 6 + 41 = 47 of 67. Clipping plays no part here.
        const int l = rng() % 20, w = 1 + rng() % 41, dx = rng() % 7;
        LICE_Blit(&dst, &src, dx, 0, l, 0, l + w, 9, 1.0f, kAlphaCopy);
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 67; ++x) {
                // Columns outside the copied span are compared as well, so a wide write that
                // spills over either end is caught.
                const bool inside = x >= dx && x < dx + w;
                const Argb expected =
                    inside ? ReferenceAlphaCopy(GetPixel(src, l + x - dx, y), before[y * 67 + x])
                           : before[y * 67 + x];
                ASSERT_EQ(GetPixel(dst, x, y), expected)
                    << "round " << round << " at " << x << "," << y;
            }
        }
    }
}

// Row 1 has alpha 0 throughout and row 0 starts with it. A copy that skipped transparent pixels
// would leave the 255, 1, 2, 3 fill showing there.
TEST(GraphicsBlitTest, PlainCopyTakesAllFourBytes) {
    LICE_MemBitmap src(5, 2), dst(5, 2);
    Fill(dst, {255, 1, 2, 3});
    for (int x = 0; x < 5; ++x) {
        SetPixel(src, x, 0, {uint8_t(x * 60), 10, 20, 30});
        SetPixel(src, x, 1, {0, uint8_t(x), 0, 0});
    }
    LICE_Blit(&dst, &src, 0, 0, 0, 0, 5, 2, 1.0f, LICE_BLIT_MODE_COPY);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(GetPixel(dst, x, y), GetPixel(src, x, y));
}

// The four calls share one destination, so a single read at the end shows whether one of them
// drew.
TEST(GraphicsBlitTest, NothingIsDrawnWithoutBitmapsOrWeight) {
    LICE_MemBitmap src(2, 2), dst(2, 2);
    Fill(src, {255, 9, 9, 9});
    Fill(dst, {255, 1, 1, 1});
    LICE_Blit(&dst, &src, 0, 0, 0, 0, 2, 2, 0.0f, LICE_BLIT_MODE_COPY);
    LICE_Blit(&dst, &src, 0, 0, 0, 0, 2, 2, 0.0f, kAlphaCopy);
    LICE_Blit(&dst, nullptr, 0, 0, 0, 0, 2, 2, 1.0f, LICE_BLIT_MODE_COPY);
    LICE_Blit(nullptr, &src, 0, 0, 0, 0, 2, 2, 1.0f, LICE_BLIT_MODE_COPY);
    EXPECT_EQ(GetPixel(dst, 1, 1), (Argb{255, 1, 1, 1}));
}

// Each source pixel (sx, sy) inside both the source rectangle and the source lands at
// (x + sx - l, y + sy - t) when that lies in the destination; nothing else changes.
TEST(GraphicsBlitTest, BlitIsClippedToBothBitmaps) {
    const int sw = 6, sh = 5, dw = 7, dh = 4;
    LICE_MemBitmap src(sw, sh), dst(dw, dh);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            SetPixel(src, x, y, {255, uint8_t(x), uint8_t(y), 77});
    std::mt19937 rng(3);
    for (int round = 0; round < 3000; ++round) {
        // The ranges reach past every edge: x runs from -9 to 9 and y from -7 to 7, and l and t
        // start at -5. The rectangle's width is -2 to 11 and its height -2 to 9, so empty and
        // inverted rectangles occur too and must draw nothing.
        const int x = int(rng() % 19) - 9, y = int(rng() % 15) - 7;
        const int l = int(rng() % 15) - 5, t = int(rng() % 13) - 5;
        const int r = l + int(rng() % 14) - 2, b = t + int(rng() % 12) - 2;
        Fill(dst, {0, 0, 0, 0});
        LICE_Blit(&dst, &src, x, y, l, t, r, b, 1.0f, LICE_BLIT_MODE_COPY);
        for (int py = 0; py < dh; ++py) {
            for (int px = 0; px < dw; ++px) {
                // This inverts the mapping. With x = 0 and l = -2, destination column 2 shows
                // source column 0, and columns 0 and 1 stay clear: a negative l shifts the picture
                // instead of being snapped to 0.
                const int sx = px - x + l, sy = py - y + t;
                const bool mapped = sx >= std::max(l, 0) && sx < std::min(r, sw) &&
                                    sy >= std::max(t, 0) && sy < std::min(b, sh);
                const Argb expected =
                    mapped ? Argb{255, uint8_t(sx), uint8_t(sy), 77} : Argb{0, 0, 0, 0};
                ASSERT_EQ(GetPixel(dst, px, py), expected)
                    << "blit to " << x << "," << y << " of " << l << "," << t << "," << r << ","
                    << b << " at " << px << "," << py;
            }
        }
    }
}
