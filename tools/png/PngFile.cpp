/*
 * Writes PNG files through libpng, either from ready-made row pointers or from an 8-bit image in
 * memory. Write turns the image into a Format and one pointer per row, then hands both to
 * WriteRows. That function owns the FILE and the libpng structs, and lends them to Encode, which
 * makes the libpng calls that can jump on error. Failures come back as false, with a reason when
 * the caller passed a string.
 */
#include "PngFile.h"

#include <cstdio>

namespace pngfile {

namespace {

// Always returns false, so a caller can record the reason and leave in one statement.
bool Fail(std::string* error, const std::string& why) {
    if (error)
        *error = why;
    return false;
}

// libpng reports errors by a long jump back to here, so this frame holds nothing to destroy.
bool Encode(FILE* file, png_structp png, png_infop info, const Format& format, png_bytepp rows,
            Compression compression) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    if (compression == Compression::kSmallest) {
        png_set_compression_level(png, 9);
        png_set_compression_mem_level(png, 9);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(format.width),
                 static_cast<png_uint_32>(format.height), format.bitDepth, format.colorType,
                 format.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (!format.palette.empty())
        png_set_PLTE(png, info, format.palette.data(), static_cast<int>(format.palette.size()));
    // One call covers both kinds of transparency: per-entry alpha for a palette, or a single
    // colour for grey and RGB. The unused kind is passed as null.
    if (!format.paletteAlpha.empty() || format.hasTransparentColor)
        png_set_tRNS(png, info, format.paletteAlpha.empty() ? nullptr : format.paletteAlpha.data(),
                     static_cast<int>(format.paletteAlpha.size()),
                     format.hasTransparentColor ? &format.transparentColor : nullptr);
    png_write_info(png, info);
    // For an interlaced image this goes over the rows once per Adam7 pass, so every row must stay
    // readable until it returns.
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

} // namespace

bool WriteRows(const std::string& path, const Format& format,
               const std::vector<const png_byte*>& rows, Compression compression,
               std::string* error) {
    if (format.height < 0 || rows.size() != static_cast<size_t>(format.height))
        return Fail(error, "the rows of " + path + " do not match its height");
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return Fail(error, "cannot open " + path + " for writing");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null info covers both failures, since it is also null when png could not be created.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        return Fail(error, "libpng could not start");
    }
    const bool encoded =
        Encode(file, png, info, format, const_cast<png_bytepp>(rows.data()), compression);
    // Reached whether Encode finished or jumped out, so the structs and the file are released on
    // both paths.
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only here, so a full disk can show up as a failed close
    // after a successful encode.
    const bool closed = std::fclose(file) == 0;
    if (!encoded)
        return Fail(error, "libpng failed writing " + path);
    if (!closed)
        return Fail(error, "cannot write " + path);
    return true;
}

bool Write(const std::string& path, const Pixels& pixels, Compression compression,
           std::string* error) {
    const bool alpha = pixels.layout != Layout::kRgb;
    const size_t rowBytes = static_cast<size_t>(pixels.width) * (alpha ? 4 : 3);
    const size_t span = pixels.rowSpan ? pixels.rowSpan : rowBytes;
    // A negative height yields no rows here, and WriteRows then rejects it.
    const size_t height = pixels.height > 0 ? static_cast<size_t>(pixels.height) : 0;
    // The file stores alpha last, so ARGB rows are reordered into a copy.
    std::vector<png_byte> reordered;
    if (pixels.layout == Layout::kArgb) {
        reordered.resize(rowBytes * height);
        for (size_t y = 0; y < height; ++y) {
            const uint8_t* in = pixels.data + y * span;
            png_byte* out = reordered.data() + y * rowBytes;
            // Bytes 255, 10, 20, 30 (A, R, G, B) become 10, 20, 30, 255.
            for (size_t i = 0; i < rowBytes; i += 4) {
                out[i] = in[i + 1];
                out[i + 1] = in[i + 2];
                out[i + 2] = in[i + 3];
                out[i + 3] = in[i];
            }
        }
    }
    const uint8_t* base = reordered.empty() ? pixels.data : reordered.data();
    // The copy is packed, so the caller's span applies only to the original data. With RGB, width
    // 5 and rowSpan 16, a row holds 15 bytes and row 2 starts at byte 32.
    const size_t stride = reordered.empty() ? span : rowBytes;
    std::vector<const png_byte*> rows(height);
    for (size_t y = 0; y < height; ++y)
        rows[y] = base + y * stride;
    Format format;
    format.width = pixels.width;
    format.height = pixels.height;
    format.colorType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    return WriteRows(path, format, rows, compression, error);
}

} // namespace pngfile
