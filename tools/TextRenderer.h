#pragma once

#include "Canvas.h"

#include <string>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace art {

enum class Align { Left, Centre, Right };

// One font face found through fontconfig, rendered with FreeType at fractional pen positions.
class Font {
public:
    // pattern is a fontconfig name such as "DejaVu Sans:bold". Throws when no face loads.
    explicit Font(const std::string& pattern);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& file() const { return file_; }

    // Width of the text's advances in pixels, tracking added between letters.
    float measure(const std::string& utf8, float pixelSize, float tracking = 0.0f);

    // Adds the text's coverage to the mask; x is the anchor chosen by align, baseline in pixels.
    void draw(Mask& mask, const std::string& utf8, float pixelSize, float x, float baseline,
              Align align = Align::Left, float tracking = 0.0f);

private:
    void setSize(float pixelSize);

    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
    std::string file_;
};

} // namespace art
