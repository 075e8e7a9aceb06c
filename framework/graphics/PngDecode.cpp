/*
 * Reads a PNG file through libpng into a bitmap laid out as alpha, red, green, blue. LICE_LoadPNG
 * opens the file and creates the libpng structures, decode sets up the conversions and fills the
 * pixels, and both work on one DecodeState. Cleanup stays in LICE_LoadPNG, so an early return and
 * a libpng error release the same things.
 */
#include "framework/graphics/PngDecode.h"

#include "framework/graphics/LICE.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Everything the error path must release lives here, outside the frame that calls setjmp, so
// that its values are well defined after a longjmp.
struct DecodeState {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    LICE_MemBitmap* bitmap = nullptr;
    png_bytep* rows = nullptr;
};

// libpng requires that an error handler does not return; this one jumps back to the setjmp in
// decode.
[[noreturn]] void onPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// No C++ object with a destructor may live in this frame: libpng leaves it by longjmp.
bool decode(DecodeState* st) {
    if (setjmp(png_jmpbuf(st->png)))
        return false;

    png_init_io(st->png, st->file);
    png_read_info(st->png, st->info);

    const png_uint_32 width = png_get_image_width(st->png, st->info);
    const png_uint_32 height = png_get_image_height(st->png, st->info);
    const int colorType = png_get_color_type(st->png, st->info);
    const int bitDepth = png_get_bit_depth(st->png, st->info);
    bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    const bool isGrey = (colorType & PNG_COLOR_MASK_COLOR) == 0;

    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(st->png);
    if (isGrey && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(st->png);
    // A tRNS chunk gives transparency to images whose colour type has no alpha bit, so hasAlpha
    // must be updated before the swap or the filler is chosen.
    if (png_get_valid(st->png, st->info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(st->png);
        hasAlpha = true;
    }
    if (bitDepth == 16)
        png_set_strip_16(st->png);
    if (bitDepth < 8)
        png_set_packing(st->png);
    if (isGrey)
        png_set_gray_to_rgb(st->png);
    if (hasAlpha)
        png_set_swap_alpha(st->png);
    else
        png_set_filler(st->png, 0xff, PNG_FILLER_BEFORE);

    // The row size reflects the conversions above only after this call; the check below then
    // expects four bytes a pixel.
    png_read_update_info(st->png, st->info);
    // The header alone must not make us allocate: a short file can claim gigabytes of pixels.
    if (static_cast<uint64_t>(width) * height > kMaxPngPixels ||
        png_get_rowbytes(st->png, st->info) != static_cast<size_t>(width) * 4)
        return false;

    st->bitmap = new (std::nothrow) LICE_MemBitmap();
    if (!st->bitmap || !st->bitmap->resize(static_cast<int>(width), static_cast<int>(height)))
        return false;
    st->rows = static_cast<png_bytep*>(std::calloc(height ? height : 1, sizeof(png_bytep)));
    if (!st->rows)
        return false;
    const size_t stride = static_cast<size_t>(st->bitmap->getRowSpan()) * 4;
    // Rows are spaced by the bitmap's padded span: a 5 pixel row takes 20 bytes, but the next one
    // starts 32 bytes on.
    for (png_uint_32 y = 0; y < height; ++y)
        st->rows[y] = st->bitmap->getBits() + y * stride;
    png_read_image(st->png, st->rows);
    return true;
}

} // namespace

LICE_IBitmap* LICE_LoadPNG(const char* path) {
    if (!path)
        return nullptr;
    DecodeState st;
    st.file = std::fopen(path, "rb");
    if (!st.file)
        return nullptr;
    st.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (st.png)
        st.info = png_create_info_struct(st.png);

    const bool ok = st.png && st.info && decode(&st);

    png_destroy_read_struct(st.png ? &st.png : nullptr, st.info ? &st.info : nullptr, nullptr);
    std::free(st.rows);
    std::fclose(st.file);
    // A failure while reading can come after the bitmap was allocated, so it is freed here; delete
    // accepts null.
    if (!ok) {
        delete st.bitmap;
        return nullptr;
    }
    return st.bitmap;
}
