#pragma once

#include <cstdint>

class LICE_IBitmap;

// Decodes a PNG file into a new 32-bit memory bitmap (alpha, red, green, blue per pixel; alpha
// 255 where the image has none). Null when the file cannot be opened or decoded; the caller
// owns the result.
LICE_IBitmap* LICE_LoadPNG(const char* path);

// Images above this many pixels are refused (the editor's largest is under a million).
inline constexpr uint64_t kMaxPngPixels = uint64_t{1} << 24;
