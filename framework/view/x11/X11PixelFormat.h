#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/graphics/IGraphicsTypes.h"

// How a window's visual lays out one pixel of a ZPixmap image.
struct X11PixelFormat {
    int depth = 0;
    int bitsPerPixel = 0;
    int scanlinePad = 32;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    bool msbFirst = false;
    // A true-colour visual whose pixels are whole bytes.
    bool trueColor = false;

    bool Supported() const;
    size_t RowBytes(int width) const;
};

// Writes the pixels of area (inside src) in fmt's layout, rows of fmt.RowBytes(area width).
// Bits of the depth that no colour mask covers (alpha) are set, so the picture is opaque.
void ConvertArgbToX11(const LICE_IBitmap& src, const IRECT& area, const X11PixelFormat& fmt,
                      uint8_t* out);

// Splits area into pieces whose image data fits maxDataBytes each: bands of whole rows, and
// columns too when a single row is larger. Empty when not even one pixel fits.
std::vector<IRECT> SplitForPutImage(const IRECT& area, const X11PixelFormat& fmt,
                                    size_t maxDataBytes);
