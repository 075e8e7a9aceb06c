#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Writes PNG files with libpng, for the image generator and the tests.
namespace pngfile {

// What the file's header and colour chunks say: any colour type and bit depth libpng writes.
struct Format {
    int width = 0, height = 0;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;     // PLTE, when not empty
    std::vector<png_byte> paletteAlpha; // tRNS of a palette image, when not empty
    bool hasTransparentColor = false;   // tRNS of a grey or RGB image
    png_color_16 transparentColor{};
};

enum class Compression {
    kDefault,  // zlib's and libpng's defaults
    kSmallest, // strongest zlib level and memory, every row filter tried
};

// Rows packed the way the file stores them, top first. False on failure, with the reason in
// *error when given.
bool WriteRows(const std::string& path, const Format& format,
               const std::vector<const png_byte*>& rows,
               Compression compression = Compression::kDefault, std::string* error = nullptr);

// The byte order of an 8-bit pixel in memory; alpha is straight, not premultiplied.
enum class Layout { kRgb, kRgba, kArgb };

// An 8-bit image in memory, rows top first and rowSpan bytes apart (0: packed rows).
struct Pixels {
    int width = 0, height = 0;
    Layout layout = Layout::kRgba;
    const uint8_t* data = nullptr;
    size_t rowSpan = 0;
};

// Written as 8-bit RGB (kRgb) or RGBA (kRgba, kArgb).
bool Write(const std::string& path, const Pixels& pixels,
           Compression compression = Compression::kDefault, std::string* error = nullptr);

} // namespace pngfile
