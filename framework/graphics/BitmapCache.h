#pragma once

#include "framework/graphics/IGraphicsTypes.h"

// Finds the PNG named by fileName (only its base name counts) among the resources of the bundle
// bundleId and decodes it. Null for a null name, an extension other than png (any case), an
// empty identifier, or a missing or unreadable file. The caller owns the result.
LICE_IBitmap* LoadPlatformBitmap(const char* bundleId, const char* fileName);

// The process-wide bitmap cache, keyed by bitmapId alone: the first successful load of an id is
// served to every later request for it, whatever the file name. A failed load is not
// remembered. The bitmaps stay owned by the cache until the module is unloaded.
IBitmapStrip LoadBitmapStrip(int bitmapId, const char* fileName, int nFrames, bool framesHorizontal,
                             const char* bundleId);

// How many files the cache has handed to the PNG decoder since the process started.
int BitmapDecodeCount();

// Tests only: frees every cached bitmap, so that strips handed out earlier dangle.
void ClearBitmapCacheForTesting();
