/*
 * Finds a font file through Fontconfig, rasterises its glyphs with FreeType and blends text into
 * 32-bit bitmaps. DrawText with a style takes the font from the style or from GetCachedFont,
 * measures the text to align it, then lets LICE_IFont draw it. Measuring and drawing both walk the
 * text with nextCodePoint and take glyphs from the font's own map, which is filled on first use
 * under that font's mutex. The font cache has a separate mutex and owns its fonts until it is
 * destroyed, so callers must not delete the pointers it hands out.
 */
#include "framework/graphics/Text.h"

#include "framework/graphics/LICE.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#define SORVEL_TEXT_X86 1
#endif

namespace {

// Coverage rows are padded with zeros to whole groups of eight pixels, so the wide path blends
// them without a remainder: a zero coverage leaves a pixel as it was.
constexpr int kGroup = 8;

// left and top place the bitmap relative to the pen and the baseline, top counted upwards. A glyph
// left at its defaults draws nothing and does not move the pen.
struct Glyph {
    int left = 0, top = 0, width = 0, rows = 0, stride = 0;
    long advance = 0; // 26.6 fixed point
    std::vector<uint8_t> coverage;
};

// One code point of 8-bit text read as UTF-8; a byte that starts no valid sequence stands for
// itself (Latin-1).
uint32_t nextCodePoint(const unsigned char*& p) {
    const unsigned char c = *p;
    int extra = 0;
    uint32_t cp = c;
    // 80 to c1 and f5 to ff are absent from these ranges because no valid sequence starts with
    // them; they come back as themselves.
    if (c >= 0xc2 && c <= 0xdf) {
        extra = 1;
        cp = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
        extra = 2;
        cp = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        extra = 3;
        cp = c & 0x07;
    }
    // The terminating zero is no continuation byte, so a cut-off sequence stops there and is not
    // read past the end. c3 a9 gives 0x03 << 6 | 0x29 = 0xe9.
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xc0) != 0x80) {
            ++p;
            return c;
        }
        cp = (cp << 6) | (p[i] & 0x3f);
    }
    const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
    if (overlong || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
        // Just the first byte is consumed, so the bytes after it are read afresh by the next call.
        ++p;
        return c;
    }
    p += extra + 1;
    return cp;
}

inline uint8_t clampByte(int v) {
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Adding 127 rounds to the nearest value: d = 100, c = 200, a = 128 gives 38427 / 255 = 150.
inline uint8_t mix(int d, int c, int a) {
    return static_cast<uint8_t>((d * (255 - a) + c * a + 127) / 255);
}

// The colour alpha scales the coverage.
inline int scaledCoverage(int coverage, int alpha) {
    return (coverage * alpha + 127) / 255;
}

// mix() gives d at a = 0 and the colour at a = 255, so neither needs a case of its own.
void blendCoverageScalar(uint8_t* d, const uint8_t* cov, int n, const uint8_t colour[4],
                         int alpha) {
    for (int i = 0; i < n; ++i, d += 4) {
        if (cov[i] == 0)
            continue;
        const int a = scaledCoverage(cov[i], alpha);
        // Byte 0 is the destination alpha; DrawText passes 255 for it, so covered pixels move
        // towards opaque.
        for (int k = 0; k < 4; ++k)
            d[k] = mix(d[k], colour[k], a);
    }
}

#ifdef SORVEL_TEXT_X86

// x / 255 for 16-bit x, truncated: (x * 0x8081) >> 23.
__attribute__((target("avx2"))) inline __m256i div255(__m256i x) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))),
                             7);
}

// mix() on 16-bit lanes: d * (255 - a) + c * a + 127 stays below 65536.
__attribute__((target("avx2"))) inline __m256i mixLanes(__m256i d, __m256i c, __m256i a) {
    const __m256i x =
        _mm256_add_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), a)),
                         _mm256_mullo_epi16(c, a));
    return div255(_mm256_add_epi16(x, _mm256_set1_epi16(127)));
}

// Eight pixels a step, four to a register; n is a multiple of eight.
__attribute__((target("avx2"))) void blendCoverageAvx2(uint8_t* d, const uint8_t* cov, int n,
                                                       const uint8_t colour[4], int alpha) {
    const __m256i lanes = _mm256_setr_epi16(
        colour[0], colour[1], colour[2], colour[3], colour[0], colour[1], colour[2], colour[3],
        colour[0], colour[1], colour[2], colour[3], colour[0], colour[1], colour[2], colour[3]);
    const __m256i k127 = _mm256_set1_epi16(127);
    const __m256i alpha16 = _mm256_set1_epi16(static_cast<short>(alpha));
    // The indices copy one coverage byte into the four lanes of its pixel, and -1 clears the upper
    // byte, which widens it to 16 bits.
    const __m256i firstFour =
        _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 1, -1, 1, -1, 1, -1, 1, -1, 2, -1, 2, -1, 2,
                         -1, 2, -1, 3, -1, 3, -1, 3, -1, 3, -1);
    const __m256i lastFour =
        _mm256_setr_epi8(4, -1, 4, -1, 4, -1, 4, -1, 5, -1, 5, -1, 5, -1, 5, -1, 6, -1, 6, -1, 6,
                         -1, 6, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    for (int i = 0; i < n; i += kGroup, d += kGroup * 4) {
        uint64_t bytes;
        std::memcpy(&bytes, cov + i, sizeof bytes);
        if (bytes == 0)
            continue;
        // The shuffles below pick bytes within each 128-bit half, so the eight coverage bytes are
        // repeated to be present in both.
        const __m256i c = _mm256_set1_epi64x(static_cast<long long>(bytes));
        __m256i a0 = _mm256_shuffle_epi8(c, firstFour), a1 = _mm256_shuffle_epi8(c, lastFour);
        if (alpha != 255) {
            a0 = div255(_mm256_add_epi16(_mm256_mullo_epi16(a0, alpha16), k127));
            a1 = div255(_mm256_add_epi16(_mm256_mullo_epi16(a1, alpha16), k127));
        }
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
        const __m256i d0 = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(dv));
        const __m256i d1 = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(dv, 1));
        const __m256i packed =
            _mm256_packus_epi16(mixLanes(d0, lanes, a0), mixLanes(d1, lanes, a1));
        // packus works per 128-bit half and leaves the pixel pairs in the order 0, 2, 1, 3; 0xd8
        // swaps the middle two back.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_permute4x64_epi64(packed, 0xd8));
    }
    _mm256_zeroupper();
}

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

// Fontconfig keeps its configuration in globals of its own. If it were unloaded with this
// module (in a host that does not use it), every later load would build and leak a new one,
// so it stays in the process once we have used it.
bool pinFontconfig() {
    static const bool pinned = [] {
        // RTLD_NOLOAD yields a handle only if the library is already loaded, and RTLD_NODELETE
        // marks it to stay. dlclose then gives back just the reference taken here.
        void* handle = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        if (handle)
            dlclose(handle);
        return handle != nullptr;
    }();
    return pinned;
}

// Returns an empty string when nothing is found. Fontconfig picks the closest match, so the file
// may hold another face than the one named; index selects the face inside a file with several.
std::string findFontFile(const char* faceName, int height, int weight, bool italic, int& index) {
    std::string file;
    pinFontconfig();
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return file;
    if (faceName && *faceName)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, height);
    if (FcConfigSubstitute(nullptr, pattern, FcMatchPattern)) {
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        if (match) {
            FcChar8* path = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
                // path points into match, so it is copied before match is destroyed.
                file = reinterpret_cast<const char*>(path);
                if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
                    index = 0;
            }
            FcPatternDestroy(match);
        }
    }
    FcPatternDestroy(pattern);
    return file;
}

} // namespace

struct LICE_IFont::Impl {
    // A library per font: FreeType objects are not thread-safe, and each font has its own lock.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int height = 0, ascent = 0, lineHeight = 0;
    bool antialiased = true;
    std::mutex mutex;
    // References to elements survive a rehash, so a returned Glyph stays valid while more are
    // added.
    std::unordered_map<uint32_t, Glyph> glyphs;

    ~Impl() {
        // The face goes first because FT_Done_FreeType also destroys the faces of its library.
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    // A lookup may load through the face and add to the map, so the caller must hold the mutex.
    const Glyph& glyph(uint32_t cp) {
        auto found = glyphs.find(cp);
        if (found != glyphs.end())
            return found->second;
        // The entry is stored before loading, so a character that fails stays cached as an empty
        // glyph and is not tried again.
        Glyph& g = glyphs[cp];
        const FT_Int32 flags = antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
        if (FT_Load_Char(face, cp, flags) != 0)
            return g;
        FT_GlyphSlot slot = face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
            FT_Render_Glyph(slot, antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
            return g;
        // Taken before the pixel mode check, so a glyph in an unsupported mode still takes up its
        // width.
        g.advance = slot->advance.x;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO)
            return g;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.rows = static_cast<int>(bm.rows);
        g.stride = (g.width + kGroup - 1) / kGroup * kGroup;
        g.coverage.assign(static_cast<size_t>(g.stride) * g.rows, 0);
        const int pitch = bm.pitch;
        for (int y = 0; y < g.rows; ++y) {
            // A negative pitch stores the bottom row first.
            const unsigned char* row =
                bm.buffer + (pitch >= 0 ? static_cast<long>(y) * pitch
                                        : static_cast<long>(g.rows - 1 - y) * -pitch);
            uint8_t* out = &g.coverage[static_cast<size_t>(y) * g.stride];
            for (int x = 0; x < g.width; ++x) {
                // One-bit rows keep the leftmost pixel in the highest bit: x = 10 tests 0x20 of
                // byte 1. Grey bitmaps with other than 256 levels are stretched to 0 to 255.
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                    out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                else if (bm.num_grays == 256)
                    out[x] = row[x];
                else
                    out[x] = clampByte(row[x] * 255 / (bm.num_grays > 1 ? bm.num_grays - 1 : 1));
            }
        }
        return g;
    }
};

LICE_IFont::LICE_IFont(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}

LICE_IFont::~LICE_IFont() = default;

LICE_IFont* LICE_IFont::Create(const char* faceName, int height, int weight, bool italic,
                               bool antialiased) {
    if (height < 1)
        return nullptr;
    int index = 0;
    const std::string file = findFontFile(faceName, height, weight, italic, index);
    if (file.empty())
        return nullptr;
    // Failure returns below release what was opened through Impl's destructor, which skips null
    // members; hence the resets to null.
    auto impl = std::make_unique<Impl>();
    impl->antialiased = antialiased;
    impl->height = height;
    if (FT_Init_FreeType(&impl->library) != 0) {
        impl->library = nullptr;
        return nullptr;
    }
    if (FT_New_Face(impl->library, file.c_str(), index, &impl->face) != 0) {
        impl->face = nullptr;
        return nullptr;
    }
    if (FT_Set_Pixel_Sizes(impl->face, 0, static_cast<FT_UInt>(height)) != 0)
        return nullptr;
    const FT_Size_Metrics& m = impl->face->size->metrics;
    // Both metrics are 26.6 and are rounded up to whole pixels: 912 (14.25) gives 15. The
    // descender is negative below the baseline, hence its sign change.
    impl->ascent = static_cast<int>((m.ascender + 63) >> 6);
    impl->lineHeight = impl->ascent + static_cast<int>((-m.descender + 63) >> 6);
    return new LICE_IFont(std::move(impl));
}

int LICE_IFont::GetHeight() const {
    return mImpl->height;
}

int LICE_IFont::GetLineHeight() const {
    return mImpl->lineHeight;
}

int LICE_IFont::MeasureText(const char* text) const {
    if (!text)
        return 0;
    std::lock_guard<std::mutex> lock(mImpl->mutex);
    // Advances are summed in 1/64 pixel and rounded once: three of 480 make 1440 and a width of
    // 23, where rounding each would give 24.
    long pen = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;)
        pen += mImpl->glyph(nextCodePoint(p)).advance;
    return static_cast<int>((pen + 32) >> 6);
}

void LICE_IFont::DrawText(LICE_IBitmap* dest, const char* text, int x, int y,
                          const IColor& color) const {
    if (!dest || !text || !dest->getBits())
        return;
    const int alpha = clampByte(color.A);
    if (alpha == 0)
        return;
    const uint8_t colour[4] = {255, clampByte(color.R), clampByte(color.G), clampByte(color.B)};
    const long destW = dest->getWidth(), destH = dest->getHeight();
    const size_t stride = static_cast<size_t>(dest->getRowSpan()) * 4;
    uint8_t* bits = dest->getBits();
#ifdef SORVEL_TEXT_X86
    const bool wide = hasAvx2();
#endif

    // Held for the whole text, because the glyph map and the face are shared by all who draw or
    // measure with this font.
    std::lock_guard<std::mutex> lock(mImpl->mutex);
    // y is the top of the line; glyph tops are counted up from the baseline.
    const long baseline = static_cast<long>(y) + mImpl->ascent;
    long pen = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        const Glyph& g = mImpl->glyph(nextCodePoint(p));
        const long ox = static_cast<long>(x) + ((pen + 32) >> 6) + g.left;
        const long oy = baseline - g.top;
        // Moved before the clipping test, so a glyph outside the bitmap still pushes the following
        // ones along.
        pen += g.advance;
        // Only the part of the glyph on the bitmap is drawn.
        const long gx0 = std::max(0L, -ox), gx1 = std::min<long>(g.width, destW - ox);
        const long gy0 = std::max(0L, -oy), gy1 = std::min<long>(g.rows, destH - oy);
        if (gx0 >= gx1 || gy0 >= gy1)
            continue;
        for (long gy = gy0; gy < gy1; ++gy) {
            uint8_t* row = bits + static_cast<size_t>(oy + gy) * stride;
            const uint8_t* cov = &g.coverage[static_cast<size_t>(gy) * g.stride];
#ifdef SORVEL_TEXT_X86
            // The padded row must lie on the bitmap too.
            if (wide && gx0 == 0 && ox + g.stride <= destW) {
                // A glyph 9 wide has a stride of 16; at ox = 90 on a 100 wide bitmap it would end
                // at 106, so the scalar loop draws it instead.
                blendCoverageAvx2(row + ox * 4, cov, g.stride, colour, alpha);
                continue;
            }
#endif
            blendCoverageScalar(row + (ox + gx0) * 4, cov + gx0, static_cast<int>(gx1 - gx0),
                                colour, alpha);
        }
    }
}

namespace {

// size is the one asked for in the style, not the pixel height the font was finally made with, so
// later lookups with the same style match.
struct FontCacheEntry {
    int size, orientation, style;
    std::string name;
    LICE_IFont* font;
};

// Entries are not removed while the cache lives, which keeps the pointers stored in IText::mCached
// valid.
struct FontCache {
    std::mutex mutex;
    std::vector<FontCacheEntry> entries;

    ~FontCache() {
        for (FontCacheEntry& e : entries)
            delete e.font;
    }
};

FontCache& fontCache() {
    static FontCache instance;
    return instance;
}

LICE_IFont* createFont(const std::string& name, int height, const IText& style) {
    const int weight = style.mStyle == IText::kStyleBold ? 700 : 400;
    const bool italic = style.mStyle == IText::kStyleItalic;
    const bool antialiased = style.mQuality == IText::kQualityDefault ||
                             style.mQuality == IText::kQualityAntiAliased ||
                             style.mQuality == IText::kQualityClearType;
    return LICE_IFont::Create(name.c_str(), height, weight, italic, antialiased);
}

} // namespace

// The orientation is part of the key, but glyphs are always drawn upright: the editor draws
// only unrotated text.
LICE_IFont* GetCachedFont(IText* style) {
    if (!style)
        return nullptr;
    const std::string name(style->mFont, strnlen(style->mFont, sizeof(style->mFont)));
    FontCache& cache = fontCache();
    // Held while the font is made, so two threads asking for the same style do not both create it.
    std::lock_guard<std::mutex> lock(cache.mutex);
    for (const FontCacheEntry& e : cache.entries) {
        if (e.size == style->mSize && e.orientation == style->mOrientation &&
            e.style == style->mStyle && e.name == name) {
            style->mCached = e.font;
            return e.font;
        }
    }

    // Sizes are asked for as line heights; a face whose line is taller than its pixel size
    // is scaled down once so that the line comes close to the size.
    const int h = std::max(2, style->mSize);
    std::unique_ptr<LICE_IFont> font(createFont(name, h, *style));
    if (!font)
        return nullptr;
    const int lineHeight = font->GetLineHeight();
    if (lineHeight != h) {
        if (lineHeight <= 0)
            return nullptr;
        // With h = 14 and a line of 16 this is 12.25 + 0.5, cut to 12 below.
        const double scaled = static_cast<double>(h) * h / lineHeight + 0.5;
        if (!(scaled < static_cast<double>(INT_MAX)))
            return nullptr;
        font.reset(createFont(name, std::max(2, static_cast<int>(scaled)), *style));
        if (!font)
            return nullptr;
    }
    // The unique_ptr lets go only after the entry is stored, so the font is still freed if
    // push_back throws.
    cache.entries.push_back({style->mSize, style->mOrientation, style->mStyle, name, font.get()});
    style->mCached = font.release();
    return style->mCached;
}

bool DrawText(LICE_IBitmap* dest, IText* style, const char* text, const IRECT& rect) {
    if (!text || !*text)
        return true;
    if (!style)
        return false;
    LICE_IFont* font = style->mCached ? style->mCached : GetCachedFont(style);
    if (!font)
        return false;
    const int width = font->MeasureText(text);
    int x = rect.L;
    // Text wider than the rectangle sticks out on both sides: width 60 between 10 and 60 starts at
    // 5.
    if (style->mAlign == IText::kAlignCenter)
        x = rect.L + (rect.R - rect.L - width) / 2;
    else if (style->mAlign == IText::kAlignFar)
        x = rect.R - width;
    // The rectangle only sets the position; clipping is done against the bitmap.
    font->DrawText(dest, text, x, rect.T, style->mColor);
    return true;
}
