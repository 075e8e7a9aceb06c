/*
 * Gives the graphics tests raw access to pixel bytes, independent of the blits they check, and a
 * temporary folder for image files. Coordinates are not checked, so callers must stay inside the
 * bitmap.
 */
#pragma once

#include "framework/graphics/LICE.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace graphics_test {

using Argb = std::array<uint8_t, 4>;

inline uint8_t* PixelAt(LICE_IBitmap& bm, int x, int y) {
    // Rows are getRowSpan() pixels apart, not getWidth(): with a width of 5 and a span of 8, pixel
    // (1, 2) starts at byte (2 * 8 + 1) * 4 = 68.
    return bm.getBits() + (static_cast<size_t>(y) * bm.getRowSpan() + x) * 4;
}

inline Argb GetPixel(LICE_IBitmap& bm, int x, int y) {
    const uint8_t* p = PixelAt(bm, x, y);
    return {p[0], p[1], p[2], p[3]};
}

inline void SetPixel(LICE_IBitmap& bm, int x, int y, const Argb& v) {
    uint8_t* p = PixelAt(bm, x, y);
    for (int i = 0; i < 4; ++i)
        p[i] = v[i];
}

inline void Fill(LICE_IBitmap& bm, const Argb& v) {
    for (int y = 0; y < bm.getHeight(); ++y)
        for (int x = 0; x < bm.getWidth(); ++x)
            SetPixel(bm, x, y, v);
}

// A fresh folder, removed with everything in it at the end of the scope.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "sorvel-gfx-XXXXXX").string();
        // mkdtemp fills in the X characters in place; if it fails, mPath stays empty and the
        // destructor removes nothing.
        if (mkdtemp(pattern.data()))
            mPath = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!mPath.empty())
            std::filesystem::remove_all(mPath, ec);
    }
    // A copy would remove the folder while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return mPath; }
    std::string File(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

} // namespace graphics_test
