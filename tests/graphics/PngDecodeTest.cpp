/*
 * Writes small PNG files from known samples, loads them with LICE_LoadPNG and compares the bitmap
 * pixel by pixel. A PngImage describes the file, WritePng stores it in a TempDir, and Decode
 * returns the bitmap or null. The samples follow the file's channel order, with alpha last,
 * whereas the expected Argb values have alpha first. One test covers the colour types and bit
 * depths on single rows, one the placement of several rows, and one the inputs that must give
 * null.
 */
#include "framework/graphics/PngDecode.h"

#include "framework/graphics/LICE.h"

#include "GraphicsTestSupport.h"
#include "PngSamples.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

using graphics_test::Argb;
using graphics_test::GetPixel;
using graphics_test::PngImage;
using graphics_test::TempDir;
using graphics_test::WritePng;

namespace {

// Takes the samples of a single row with the channels interleaved, so the vector needs width times
// the channel count: 2 RGB pixels take 6 values. Values are given at the file's own depth, for
// example 0 to 3 for 2 bits.
PngImage OneRow(int colorType, int bitDepth, int width, std::vector<unsigned> samples) {
    PngImage img;
    img.width = width;
    img.height = 1;
    img.colorType = colorType;
    img.bitDepth = bitDepth;
    img.samples = {std::move(samples)};
    return img;
}

// Takes ownership of the bitmap that LICE_LoadPNG returns; a failed load becomes an empty pointer.
std::unique_ptr<LICE_IBitmap> Decode(const std::string& path) {
    return std::unique_ptr<LICE_IBitmap>(LICE_LoadPNG(path.c_str()));
}

} // namespace

TEST(GraphicsPngTest, EveryColourTypeAndDepthDecodesToArgb) {
    const std::vector<png_color> palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    struct Case {
        const char* name;
        PngImage image;
        std::vector<Argb> expected;
    };
    std::vector<Case> cases;
    cases.push_back({"rgb8",
                     OneRow(PNG_COLOR_TYPE_RGB, 8, 2, {10, 20, 30, 40, 50, 60}),
                     {{255, 10, 20, 30}, {255, 40, 50, 60}}});
    cases.push_back({"rgba8",
                     OneRow(PNG_COLOR_TYPE_RGBA, 8, 2, {10, 20, 30, 40, 50, 60, 70, 0}),
                     {{40, 10, 20, 30}, {0, 50, 60, 70}}});
    cases.push_back({"rgb16",
                     OneRow(PNG_COLOR_TYPE_RGB, 16, 1, {0x1234, 0x5678, 0x9abc}),
                     {{255, 0x12, 0x56, 0x9a}}});
    // Sixteen-bit samples keep their high byte and are not rounded: 0x11ff becomes 0x11, where
    // rounding to the nearest 8-bit level would give 0x12.
    cases.push_back({"rgba16",
                     OneRow(PNG_COLOR_TYPE_RGBA, 16, 1, {0x11ff, 0x2200, 0x3380, 0x4401}),
                     {{0x44, 0x11, 0x22, 0x33}}});
    cases.push_back({"grey1",
                     OneRow(PNG_COLOR_TYPE_GRAY, 1, 3, {1, 0, 1}),
                     {{255, 255, 255, 255}, {255, 0, 0, 0}, {255, 255, 255, 255}}});
    // Low grey depths are stretched to the full range: 2-bit values are multiplied by 85, so 2
    // gives 170, and the 4-bit values below by 17, so 8 gives 136.
    cases.push_back(
        {"grey2",
         OneRow(PNG_COLOR_TYPE_GRAY, 2, 4, {0, 1, 2, 3}),
         {{255, 0, 0, 0}, {255, 85, 85, 85}, {255, 170, 170, 170}, {255, 255, 255, 255}}});
    cases.push_back({"grey4",
                     OneRow(PNG_COLOR_TYPE_GRAY, 4, 3, {0, 15, 8}),
                     {{255, 0, 0, 0}, {255, 255, 255, 255}, {255, 136, 136, 136}}});
    cases.push_back({"grey8",
                     OneRow(PNG_COLOR_TYPE_GRAY, 8, 2, {100, 7}),
                     {{255, 100, 100, 100}, {255, 7, 7, 7}}});
    cases.push_back(
        {"grey16", OneRow(PNG_COLOR_TYPE_GRAY, 16, 1, {0xabff}), {{255, 0xab, 0xab, 0xab}}});
    cases.push_back({"greyAlpha8",
                     OneRow(PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2, {100, 50, 200, 255}),
                     {{50, 100, 100, 100}, {255, 200, 200, 200}}});
    cases.push_back({"greyAlpha16",
                     OneRow(PNG_COLOR_TYPE_GRAY_ALPHA, 16, 1, {0x64ff, 0x3200}),
                     {{0x32, 0x64, 0x64, 0x64}}});
    {
        PngImage img = OneRow(PNG_COLOR_TYPE_PALETTE, 8, 3, {0, 1, 2});
        img.palette = palette;
        cases.push_back({"palette8", img, {{255, 1, 2, 3}, {255, 4, 5, 6}, {255, 7, 8, 9}}});
        // The alpha list is shorter than the palette. Entries 0 and 1 take 0 and 128, and entry 2,
        // which has none, must come out opaque. The case pushed before holds its own copy of img,
        // so this change does not reach it.
        img.paletteAlpha = {0, 128};
        cases.push_back({"palette8tRNS", img, {{0, 1, 2, 3}, {128, 4, 5, 6}, {255, 7, 8, 9}}});
    }
    // Unlike grey samples, palette indices must not be stretched: index 1 stays entry 1 at each
    // depth. The palette is cut to two entries because a 1-bit index cannot reach a third.
    for (int depth : {1, 2, 4}) {
        PngImage img = OneRow(PNG_COLOR_TYPE_PALETTE, depth, 3, {1, 0, 1});
        img.palette = {palette[0], palette[1]};
        cases.push_back({"paletteLowDepth", img, {{255, 4, 5, 6}, {255, 1, 2, 3}, {255, 4, 5, 6}}});
    }
    {
        PngImage img = OneRow(PNG_COLOR_TYPE_RGB, 8, 2, {10, 20, 30, 40, 50, 60});
        img.hasTransparentColor = true;
        img.transparentColor.red = 40;
        img.transparentColor.green = 50;
        img.transparentColor.blue = 60;
        cases.push_back({"rgb8tRNS", img, {{255, 10, 20, 30}, {0, 40, 50, 60}}});
    }
    {
        // Both pixels shrink to 0x12, 0x56, 0x9a, but only the first equals the transparent colour
        // in all 16 bits. Comparing after the reduction would wrongly make the second one
        // transparent as well.
        PngImage img =
            OneRow(PNG_COLOR_TYPE_RGB, 16, 2, {0x1234, 0x5678, 0x9abc, 0x1200, 0x5600, 0x9a00});
        img.hasTransparentColor = true;
        img.transparentColor.red = 0x1234;
        img.transparentColor.green = 0x5678;
        img.transparentColor.blue = 0x9abc;
        cases.push_back({"rgb16tRNS", img, {{0, 0x12, 0x56, 0x9a}, {255, 0x12, 0x56, 0x9a}}});
    }
    {
        PngImage img = OneRow(PNG_COLOR_TYPE_GRAY, 8, 2, {100, 101});
        img.hasTransparentColor = true;
        img.transparentColor.gray = 100;
        cases.push_back({"grey8tRNS", img, {{0, 100, 100, 100}, {255, 101, 101, 101}}});
    }
    {
        // The transparent grey is given in the file's 4-bit units, so it is 8 and not the 136 that
        // the pixel expands to. The pixel turns transparent but keeps its colour.
        PngImage img = OneRow(PNG_COLOR_TYPE_GRAY, 4, 2, {8, 15});
        img.hasTransparentColor = true;
        img.transparentColor.gray = 8;
        cases.push_back({"grey4tRNS", img, {{0, 136, 136, 136}, {255, 255, 255, 255}}});
    }

    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(std::string(c.name) + ".png");
        ASSERT_TRUE(WritePng(path, c.image));
        const auto bm = Decode(path);
        // These checks have to stop the test: the lines after them dereference bm and read pixels
        // up to the expected width.
        ASSERT_NE(bm, nullptr);
        ASSERT_EQ(bm->getWidth(), c.image.width);
        ASSERT_EQ(bm->getHeight(), 1);
        for (int x = 0; x < c.image.width; ++x)
            EXPECT_EQ(GetPixel(*bm, x, 0), c.expected[x]) << "pixel " << x;
    }
}

// Width 5 pads each row to 8 pixels: every image row must land at the top of its own bitmap row.
TEST(GraphicsPngTest, RowsLandTopDownInPaddedRows) {
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "progressive");
        PngImage img;
        img.width = 5;
        img.height = 3;
        img.colorType = PNG_COLOR_TYPE_RGBA;
        img.interlaced = interlaced;
        for (unsigned y = 0; y < 3; ++y) {
            std::vector<unsigned> row;
            // Each pixel carries its column in red, its row in green and a mix of both in blue, so
            // a shifted, swapped or flipped row shows up in the values. Pixel (3, 2) is written as
            // 3, 2, 32, 103 and must read back as {103, 3, 2, 32}.
            for (unsigned x = 0; x < 5; ++x)
                row.insert(row.end(), {x, y, 10 * x + y, 100 + x});
            img.samples.push_back(row);
        }
        TempDir dir;
        ASSERT_TRUE(WritePng(dir.File("grid.png"), img));
        const auto bm = Decode(dir.File("grid.png"));
        ASSERT_NE(bm, nullptr);
        EXPECT_EQ(bm->getRowSpan(), 8);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(GetPixel(*bm, x, y),
                          (Argb{uint8_t(100 + x), uint8_t(x), uint8_t(y), uint8_t(10 * x + y)}))
                    << x << "," << y;
    }
}

// Covers a null path, a missing file, a directory, a file that is not a PNG, and a PNG cut in
// half.
TEST(GraphicsPngTest, UnreadableFilesGiveNull) {
    TempDir dir;
    EXPECT_EQ(LICE_LoadPNG(nullptr), nullptr);
    EXPECT_EQ(Decode(dir.File("absent.png")), nullptr);
    EXPECT_EQ(Decode(dir.Path()), nullptr);

    // The temporary stream closes at the end of this statement, so the text is on disk before
    // Decode opens the file. The cut file below relies on the same.
    std::ofstream(dir.File("text.png")) << "not a picture at all";
    EXPECT_EQ(Decode(dir.File("text.png")), nullptr);

    PngImage img;
    img.width = 64;
    img.height = 64;
    img.colorType = PNG_COLOR_TYPE_RGB;
    for (unsigned y = 0; y < 64; ++y) {
        std::vector<unsigned> row;
        for (unsigned x = 0; x < 64 * 3; ++x)
            row.push_back((x * 7919u + y * 104729u) & 0xff);
        img.samples.push_back(row);
    }
    ASSERT_TRUE(WritePng(dir.File("whole.png"), img));
    // The whole file must load first; otherwise the null for the cut file could come from the
    // picture rather than from the cut.
    ASSERT_NE(Decode(dir.File("whole.png")), nullptr);
    std::ifstream in(dir.File("whole.png"), std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(dir.File("cut.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    EXPECT_EQ(Decode(dir.File("cut.png")), nullptr);
}
