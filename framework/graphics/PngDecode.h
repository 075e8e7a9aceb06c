#pragma once

class LICE_IBitmap;

// Decodes a PNG file into a new 32-bit memory bitmap (alpha, red, green, blue per pixel; alpha
// 255 where the image has none). Null when the file cannot be opened or decoded; the caller
// owns the result.
LICE_IBitmap* LICE_LoadPNG(const char* path);
