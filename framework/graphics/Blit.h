#pragma once

#include "framework/graphics/IGraphicsTypes.h"

// Draws the part of strip's bitmap that starts at (srcX, srcY) into dest of the back buffer,
// clipped to drawRect. Without a blend the copy is weighted by the source alpha. True always.
bool BlitBitmap(LICE_IBitmap* backBuffer, const IRECT& drawRect, const IBitmapStrip* strip,
                const IRECT& dest, int srcX, int srcY, const IChannelBlend* blend);

// Draws frame (from 1; lower values draw frame 1) of the strip into dest. True always.
bool BlitBitmapFrame(LICE_IBitmap* backBuffer, const IRECT& drawRect, const IBitmapStrip* strip,
                     const IRECT& dest, int frame, const IChannelBlend* blend);
