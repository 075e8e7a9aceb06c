/*
 * Turns a picture given as plain sample values into packed PNG rows and hands them to
 * pngfile::WriteRows, with PackRow handling one row at a time.
 */
#pragma once

#include "PngFile.h"

#include <string>
#include <vector>

namespace graphics_test {

// A PNG described sample by sample; rows are packed here the way the file stores them.
struct PngImage : pngfile::Format {
    std::vector<std::vector<unsigned>> samples; // per row, channels interleaved
};

inline std::vector<png_byte> PackRow(const PngImage& img, const std::vector<unsigned>& samples) {
    std::vector<png_byte> row;
    if (img.bitDepth >= 8) {
        for (unsigned s : samples) {
            if (img.bitDepth == 16)
                row.push_back(static_cast<png_byte>(s >> 8));
            row.push_back(static_cast<png_byte>(s));
        }
        return row;
    }
    // Samples fill each byte from its high bits down, and spare bits stay 0: the 4-bit row 0, 15,
    // 8 becomes 0x0f, 0x80.
    const int perByte = 8 / img.bitDepth;
    row.assign((samples.size() + perByte - 1) / perByte, 0);
    for (size_t i = 0; i < samples.size(); ++i) {
        const int shift = 8 - img.bitDepth * (static_cast<int>(i % perByte) + 1);
        row[i / perByte] |= static_cast<png_byte>(samples[i] << shift);
    }
    return row;
}

inline bool WritePng(const std::string& path, const PngImage& img) {
    std::vector<std::vector<png_byte>> packed;
    for (const auto& r : img.samples)
        packed.push_back(PackRow(img, r));
    // Built after packed is complete, since these pointers refer to its buffers.
    std::vector<const png_byte*> rows;
    for (const auto& r : packed)
        rows.push_back(r.data());
    return pngfile::WriteRows(path, img, rows);
}

} // namespace graphics_test
