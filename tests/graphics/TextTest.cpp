/*
 * Checks font caching and text drawing by looking at real pixels. The cache tests compare the font
 * pointers and heights that GetCachedFont gives for different styles. The drawing tests fill a
 * bitmap with a known background, call DrawText and examine the pixels that changed, mostly
 * through FindInk. Fonts are shared between styles with the same key, so a font made for one test
 * can be met again by a later one that asks for that key.
 */
#include "framework/graphics/Text.h"

#include "framework/graphics/LICE.h"

#include "GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

using graphics_test::Argb;
using graphics_test::Fill;
using graphics_test::GetPixel;

// fontconfig keeps part of its parsed configuration for the life of the process; only it may
// leak in these tests.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this hook by its name, which is why it needs C linkage. The pattern
    // after "leak:" is matched against the module, function and file names in a leak's stack.
    return "leak:libfontconfig.so\n";
}

namespace {

// Both constants put alpha first, so the lavender text is red 216, green 216, blue 255 when
// opaque.
const Argb kPaper{255, 0, 0, 0};
const IColor kLavender(255, 216, 216, 255);

IText Caption(int size = 14, int style = IText::kStyleBold, int align = IText::kAlignCenter) {
    return IText(size, kLavender, "Tahoma", style, align);
}

// The limits start inverted so that the first inked pixel sets all four. With no ink they mean
// nothing, so check Any() before using them.
struct Ink {
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1; // right, bottom inclusive
    int pixels = 0;
    bool Any() const { return pixels > 0; }
};

// A pixel counts as ink when it differs from the paper in any channel, alpha included. The bitmap
// must therefore be filled with kPaper before the text is drawn.
Ink FindInk(LICE_IBitmap& bm) {
    Ink ink;
    for (int y = 0; y < bm.getHeight(); ++y) {
        for (int x = 0; x < bm.getWidth(); ++x) {
            if (GetPixel(bm, x, y) == kPaper)
                continue;
            ++ink.pixels;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

} // namespace

// Colour, alignment and quality are not part of the key; size, orientation, style and name are.
TEST(GraphicsFontCacheTest, KeyRules) {
    IText base = Caption();
    LICE_IFont* font = GetCachedFont(&base);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(base.mCached, font);

    // A fresh style with nothing cached in it, so getting the same pointer back shows that the
    // lookup went by key.
    IText sameKey = Caption(14, IText::kStyleBold, IText::kAlignFar);
    sameKey.mColor = IColor(128, 1, 2, 3);
    sameKey.mQuality = IText::kQualityNonAntiAliased;
    EXPECT_EQ(GetCachedFont(&sameKey), font);
    EXPECT_EQ(sameKey.mCached, font);

    IText otherSize = Caption(15);
    IText otherStyle = Caption(14, IText::kStyleNormal);
    IText otherName = Caption();
    std::strcpy(otherName.mFont, "DejaVu Serif");
    IText otherOrientation = Caption();
    otherOrientation.mOrientation = 90;
    for (IText* style : {&otherSize, &otherStyle, &otherName, &otherOrientation}) {
        LICE_IFont* other = GetCachedFont(style);
        ASSERT_NE(other, nullptr);
        EXPECT_NE(other, font);
        EXPECT_EQ(GetCachedFont(style), other);
    }
}

// A face whose line is taller than the asked size is made again at size * size / line height.
TEST(GraphicsFontCacheTest, LineHeightCorrection) {
    // Sizes 1 and -3 are below the smallest size and count as 2.
    for (int size : {14, 20, 1, -3}) {
        SCOPED_TRACE(size);
        const int h = std::max(2, size);
        // Made directly instead of through the cache, so its line height is the one before
        // correction.
        std::unique_ptr<LICE_IFont> first(LICE_IFont::Create("Tahoma", h, 400, true, true));
        ASSERT_NE(first, nullptr);
        const int line = first->GetLineHeight();
        // With size 14 and a line height of 17, 196 / 17 = 11.53, which rounds to 12. With size 2
        // and a line of 3 the result would be 1, and the lower limit brings it back to 2.
        const int expected =
            line == h ? h : std::max(2, static_cast<int>(static_cast<double>(h) * h / line + 0.5));
        IText style = Caption(size, IText::kStyleItalic);
        LICE_IFont* font = GetCachedFont(&style);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->GetHeight(), expected);
    }
}

TEST(GraphicsTextTest, EmptyTextDrawsNothingAndNeedsNoFont) {
    LICE_MemBitmap bm(40, 20);
    Fill(bm, kPaper);
    IText style = Caption(31);
    EXPECT_TRUE(DrawText(&bm, &style, nullptr, IRECT(0, 0, 40, 20)));
    EXPECT_TRUE(DrawText(&bm, &style, "", IRECT(0, 0, 40, 20)));
    // Still null, so DrawText returned before it looked up a font for this style.
    EXPECT_EQ(style.mCached, nullptr);
    EXPECT_FALSE(FindInk(bm).Any());
}

// The caption of the Gain knob: centred across a 72-pixel knob, its top at the rectangle's top.
TEST(GraphicsTextTest, CentredCaptionLandsInsideItsRectangle) {
    LICE_SysBitmap back(454, 286);
    Fill(back, kPaper);
    IText style = Caption();
    // The left and top edges belong to the rectangle, the right and bottom do not: 263 - 191 gives
    // the 72 pixels.
    const IRECT rect(191, 253, 263, 267);
    ASSERT_TRUE(DrawText(&back, &style, "0.0 dB", rect));
    ASSERT_NE(style.mCached, nullptr);
    const Ink ink = FindInk(back);
    ASSERT_TRUE(ink.Any());
    EXPECT_GE(ink.left, rect.L);
    EXPECT_LT(ink.right, rect.R);
    EXPECT_GE(ink.top, rect.T);
    // The limit is the font's line height and not rect.B, because the line need not be as tall as
    // the rectangle.
    EXPECT_LT(ink.bottom, rect.T + style.mCached->GetLineHeight());
    // Ink bounds are inclusive, hence the - 1: ink from 205 to 248 leaves 14 pixels on either
    // side. Glyphs carry their own uneven side margins, so the gaps need only agree within 2.
    const int leftGap = ink.left - rect.L, rightGap = rect.R - 1 - ink.right;
    EXPECT_LE(std::abs(leftGap - rightGap), 2) << leftGap << " vs " << rightGap;

    const int width = style.mCached->MeasureText("0.0 dB");
    EXPECT_GT(width, 0);
    EXPECT_LE(width, rect.W());
}

TEST(GraphicsTextTest, NearAndFarAlignment) {
    const IRECT rect(100, 50, 300, 64);
    for (int align : {IText::kAlignNear, IText::kAlignFar}) {
        SCOPED_TRACE(align);
        LICE_MemBitmap bm(400, 100);
        Fill(bm, kPaper);
        IText style = Caption(14, IText::kStyleBold, align);
        ASSERT_TRUE(DrawText(&bm, &style, "Gain", rect));
        const Ink ink = FindInk(bm);
        ASSERT_TRUE(ink.Any());
        // The small allowance is for the blank margin beside a glyph: ink may start at 100 to 102
        // when near, and end at 297 to 299 when far.
        if (align == IText::kAlignNear) {
            EXPECT_GE(ink.left, rect.L);
            EXPECT_LE(ink.left, rect.L + 2);
        } else {
            EXPECT_LT(ink.right, rect.R);
            EXPECT_GE(ink.right, rect.R - 3);
        }
    }
}

// Text runs past a narrow rectangle and is cut only by the bitmap's edges.
TEST(GraphicsTextTest, ClippedToBitmapNotToRectangle) {
    LICE_MemBitmap bm(60, 12);
    Fill(bm, kPaper);
    IText style = Caption(14, IText::kStyleBold, IText::kAlignNear);
    // The rectangle is only 4 pixels wide and ends below the 12-row bitmap, so ink beyond x = 24
    // can only come from text that ignored the rectangle's right edge.
    ASSERT_TRUE(DrawText(&bm, &style, "Wide text", IRECT(20, 2, 24, 16)));
    const Ink ink = FindInk(bm);
    ASSERT_TRUE(ink.Any());
    EXPECT_GT(ink.right, 24);

    // These hang over the top left corner, hang over the bottom right corner, and lie wholly
    // outside. Drawing must report success even where nothing can land.
    for (const IRECT& outside :
         {IRECT(-30, -6, 10, 8), IRECT(50, 5, 90, 19), IRECT(-500, -500, -400, -486)})
        EXPECT_TRUE(DrawText(&bm, &style, "Wide text", outside));
}

TEST(GraphicsTextTest, ColourAndQuality) {
    // Separate sizes: quality is not part of the cache key.
    const struct {
        // Quality 7 is not one of the named values used here and is expected to draw like the
        // non-antialiased one, with no blended pixels.
        int size, quality, alpha;
        // The flags say whether pixels of the exact text colour, and pixels of some other
        // non-paper colour, must appear. A false flag demands that there are none.
        bool expectExactColour, expectPartial;
    } cases[] = {
        {16, IText::kQualityDefault, 255, true, true},
        {17, IText::kQualityAntiAliased, 255, true, true},
        {18, IText::kQualityClearType, 255, true, true},
        {19, IText::kQualityNonAntiAliased, 255, true, false},
        {21, 7, 255, true, false},
        {22, IText::kQualityDefault, 128, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " quality " << c.quality);
        LICE_MemBitmap bm(120, 40);
        Fill(bm, kPaper);
        IText style = Caption(c.size, IText::kStyleBold, IText::kAlignNear);
        style.mQuality = c.quality;
        style.mColor.A = c.alpha;
        ASSERT_TRUE(DrawText(&bm, &style, "0.0 dB", IRECT(2, 2, 118, 38)));
        int exact = 0, partial = 0, brightest = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 120; ++x) {
                const Argb p = GetPixel(bm, x, y);
                if (p == kPaper)
                    continue;
                // Index 3 is blue, the text colour's strongest channel at 255.
                brightest = std::max<int>(brightest, p[3]);
                if (p == Argb{255, 216, 216, 255})
                    ++exact;
                else
                    ++partial;
            }
        }
        EXPECT_EQ(exact > 0, c.expectExactColour);
        EXPECT_EQ(partial > 0, c.expectPartial);
        // Over black paper, blue ends near 255 * 128 / 255 = 128 where the glyph covers a pixel
        // fully, with 1 allowed for rounding.
        if (c.alpha < 255) {
            EXPECT_NEAR(brightest, 128, 1);
        }
    }
}
