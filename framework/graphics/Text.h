#pragma once

#include "framework/graphics/IGraphicsTypes.h"

#include <memory>

// A FreeType face chosen by fontconfig, rendered at one pixel height. Safe to share between
// threads: glyph rendering is serialised per font.
class LICE_IFont {
public:
    // weight on the 100..900 scale (400 regular, 700 bold). Null when no face can be loaded.
    static LICE_IFont* Create(const char* faceName, int height, int weight, bool italic,
                              bool antialiased);
    ~LICE_IFont();
    LICE_IFont(const LICE_IFont&) = delete;
    LICE_IFont& operator=(const LICE_IFont&) = delete;

    // The pixel height the font was created with.
    int GetHeight() const;
    // Ascent plus descent in pixels.
    int GetLineHeight() const;
    // Advance width of the text in pixels (8-bit text, read as UTF-8).
    int MeasureText(const char* text) const;
    // Draws the text with its line's top at y and its pen starting at x, clipped to dest. A
    // colour alpha below 255 scales the glyph coverage.
    void DrawText(LICE_IBitmap* dest, const char* text, int x, int y, const IColor& color) const;

private:
    struct Impl;
    explicit LICE_IFont(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> mImpl;
};

// The process-wide font for a text style, keyed by size, orientation, style and font name. On
// success the font is also stored in style->mCached. Null when no font can be created; nothing
// is remembered then, so the next call tries again.
LICE_IFont* GetCachedFont(IText* style);

// Draws text with the style's font and colour, aligned horizontally in rect by the style, with
// its top at rect's top. Not clipped to rect, only to dest. Null or empty text draws nothing and
// succeeds; false when no font is available.
bool DrawText(LICE_IBitmap* dest, IText* style, const char* text, const IRECT& rect);
