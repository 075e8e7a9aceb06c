/*
 * Finds a font file through fontconfig, opens it with FreeType and adds text to a mask as
 * coverage. Drawing first measures the text to place its start, then walks the same code points
 * with the same kerning and advances. Size and transform are state on the shared face, so measure
 * and draw set both before loading glyphs, and one Font should not be used from two threads at
 * once.
 */
#include "TextRenderer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace art {

namespace {

// Expects well-formed UTF-8. The lead byte gives the number of continuation bytes, each adding six
// bits: C3 A9 keeps 3 from the lead, then (3 << 6) | 0x29 gives 0xE9. A sequence cut off by the
// end of the string yields the bits read so far.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// index receives the face's number within the file, because a font collection holds several faces.
std::string matchFontFile(const std::string& pattern, int& index) {
    if (!FcInit())
        throw std::runtime_error("fontconfig could not be initialised");
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!pat)
        throw std::runtime_error("bad font pattern: " + pattern);
    // FcFontMatch expects both substitutions to have been applied; they bring in the configured
    // aliases and fill in unset properties.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    std::string file;
    if (match) {
        FcChar8* path = nullptr;
        // The returned path belongs to match, so it is copied into file before match is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
        FcPatternDestroy(match);
    }
    if (file.empty())
        throw std::runtime_error("no font matches " + pattern);
    return file;
}

} // namespace

Font::Font(const std::string& pattern) {
    int index = 0;
    file_ = matchFontFile(pattern, index);
    if (FT_Init_FreeType(&lib_) != 0)
        throw std::runtime_error("FreeType could not be initialised");
    if (FT_New_Face(lib_, file_.c_str(), index, &face_) != 0) {
        // The destructor does not run when a constructor throws, so the library is released here.
        FT_Done_FreeType(lib_);
        throw std::runtime_error("cannot load font " + file_);
    }
}

Font::~Font() {
    FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
}

// FreeType takes sizes in 1/64 point, and at 72 dpi a point is one pixel: 12.5 pixels become 800.
// The zero width means the same as the height.
void Font::setSize(float pixelSize) {
    FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(std::lround(pixelSize * 64.0f)), 72, 72);
}

float Font::measure(const std::string& utf8, float pixelSize, float tracking) {
    setSize(pixelSize);
    FT_Set_Transform(face_, nullptr, nullptr);
    float width = 0.0f;
    FT_UInt previous = 0;
    auto codepoints = decodeUtf8(utf8);
    for (size_t i = 0; i < codepoints.size(); ++i) {
        FT_UInt glyph = FT_Get_Char_Index(face_, codepoints[i]);
        // Glyph index 0 means the font lacks the character, so no kerning is looked up next to it.
        if (previous && glyph && FT_HAS_KERNING(face_)) {
            FT_Vector kern;
            FT_Get_Kerning(face_, previous, glyph, FT_KERNING_UNFITTED, &kern);
            width += kern.x / 64.0f;
        }
        // linearHoriAdvance is the unhinted advance in 16.16 fixed point, so widths are not
        // rounded to whole pixels.
        if (FT_Load_Glyph(face_, glyph, FT_LOAD_TARGET_LIGHT) == 0)
            width += face_->glyph->linearHoriAdvance / 65536.0f;
        // Tracking goes between letters only, so centred and right-aligned text carries no
        // trailing gap.
        if (i + 1 < codepoints.size())
            width += tracking;
        previous = glyph;
    }
    return width;
}

void Font::draw(Mask& mask, const std::string& utf8, float pixelSize, float x, float baseline,
                Align align, float tracking) {
    float width = measure(utf8, pixelSize, tracking);
    // With x at 100 and a width of 30, the pen starts at 100 for Left, 85 for Centre and 70 for
    // Right.
    float pen = align == Align::Left ? x : align == Align::Centre ? x - width * 0.5f : x - width;
    setSize(pixelSize);
    // Only the horizontal position keeps its fraction; the baseline snaps to a whole pixel row.
    const int base = static_cast<int>(std::lround(baseline));
    FT_UInt previous = 0;
    for (uint32_t cp : decodeUtf8(utf8)) {
        FT_UInt glyph = FT_Get_Char_Index(face_, cp);
        if (previous && glyph && FT_HAS_KERNING(face_)) {
            FT_Vector kern;
            FT_Get_Kerning(face_, previous, glyph, FT_KERNING_UNFITTED, &kern);
            pen += kern.x / 64.0f;
        }
        previous = glyph;
        float whole = std::floor(pen);
        // The fraction of the pen goes into the outline so glyphs keep their exact spacing.
        FT_Vector shift{static_cast<FT_Pos>(std::lround((pen - whole) * 64.0f)), 0};
        // The shift is applied as the glyph loads, so it has to be set first. A pen at 10.25 gives
        // whole 10 and a shift of 16/64.
        FT_Set_Transform(face_, nullptr, &shift);
        if (FT_Load_Glyph(face_, glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_RENDER) != 0)
            continue;
        FT_GlyphSlot slot = face_->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        const int left = static_cast<int>(whole) + slot->bitmap_left;
        // bitmap_top counts upwards from the baseline while mask rows count downwards, hence the
        // subtraction.
        const int top = base - slot->bitmap_top;
        for (unsigned row = 0; row < bm.rows; ++row)
            for (unsigned col = 0; col < bm.width; ++col) {
                int mx = left + static_cast<int>(col), my = top + static_cast<int>(row);
                if (mx < 0 || my < 0 || mx >= mask.w || my >= mask.h)
                    continue;
                // Rows are pitch bytes apart, which can be more than the bitmap's width.
                float v = bm.buffer[row * bm.pitch + col] / 255.0f;
                // Adding with a clamp lets neighbouring glyphs share an edge pixel without
                // exceeding full coverage.
                mask.ref(mx, my) = clamp01(mask.ref(mx, my) + v);
            }
        pen += slot->linearHoriAdvance / 65536.0f + tracking;
    }
    // The face keeps its transform between calls, so the last glyph's shift is cleared.
    FT_Set_Transform(face_, nullptr, nullptr);
}

} // namespace art
