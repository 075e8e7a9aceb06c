/*
 * Turns an image described by plain sample values into a PNG file through libpng. PackRow converts
 * one row of samples to bytes, and WritePng packs the rows, sets the header and optional chunks,
 * and writes the file. Sample counts and ranges are not checked, so the caller must keep them in
 * step with the size, depth and colour type.
 */
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace graphics_test {

// A PNG described sample by sample; rows are packed here the way the file stores them.
struct PngImage {
    int width = 0, height = 0;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    std::vector<std::vector<unsigned>> samples; // per row, channels interleaved
    std::vector<png_color> palette;
    // One alpha per palette entry, in order; it may be shorter than the palette, and entries past
    // its end are opaque.
    std::vector<png_byte> paletteAlpha;
    bool hasTransparentColor = false;
    png_color_16 transparentColor{};
    bool interlaced = false;
};

inline std::vector<png_byte> PackRow(const PngImage& img, const std::vector<unsigned>& samples) {
    std::vector<png_byte> row;
    if (img.bitDepth >= 8) {
        for (unsigned s : samples) {
            // PNG stores 16-bit samples high byte first.
            if (img.bitDepth == 16)
                row.push_back(static_cast<png_byte>(s >> 8));
            row.push_back(static_cast<png_byte>(s));
        }
        return row;
    }
    // Rounds up to whole bytes: three 4-bit samples take two bytes.
    const int perByte = 8 / img.bitDepth;
    row.assign((samples.size() + perByte - 1) / perByte, 0);
    for (size_t i = 0; i < samples.size(); ++i) {
        // The leftmost sample goes in the highest bits: 2-bit samples 0, 1, 2, 3 shift by 6, 4, 2,
        // 0 and give 0x1b. A sample too large for the depth would spill into its left neighbour.
        const int shift = 8 - img.bitDepth * (static_cast<int>(i % perByte) + 1);
        row[i / perByte] |= static_cast<png_byte>(samples[i] << shift);
    }
    return row;
}

inline bool WritePng(const std::string& path, const PngImage& img) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<std::vector<png_byte>> rows;
    for (const auto& r : img.samples)
        rows.push_back(PackRow(img, r));
    std::vector<png_bytep> pointers;
    for (auto& r : rows)
        pointers.push_back(r.data());
    // libpng reports errors by jumping back here. The vectors are built before this point, so the
    // jump skips no destructors.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, img.width, img.height, img.bitDepth, img.colorType,
                 img.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!img.palette.empty())
        png_set_PLTE(png, info, img.palette.data(), static_cast<int>(img.palette.size()));
    if (!img.paletteAlpha.empty() || img.hasTransparentColor) {
        png_color_16 color = img.transparentColor;
        png_set_tRNS(png, info, img.paletteAlpha.empty() ? nullptr : img.paletteAlpha.data(),
                     static_cast<int>(img.paletteAlpha.size()),
                     img.hasTransparentColor ? &color : nullptr);
    }
    png_write_info(png, info);
    // Takes full-size rows for interlaced images too, as libpng picks out the passes itself.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered bytes, so a late write error still returns false.
    return std::fclose(f) == 0;
}

} // namespace graphics_test
