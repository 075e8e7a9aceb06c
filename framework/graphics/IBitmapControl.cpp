/*
 * Shows a control's value as one frame of a bitmap strip, in a rectangle the size of one frame.
 */
#include "framework/graphics/IBitmapControl.h"

#include "framework/graphics/IGraphics.h"

IBitmapControl::IBitmapControl(IEditorDelegate* plug, int x, int y, int paramIdx,
                               IBitmapStrip* bitmap, int blendMethod)
    : IControl(plug, IRECT(x, y, x + bitmap->W, y + bitmap->H / bitmap->N), paramIdx, blendMethod),
      mBitmap(*bitmap) {}

IBitmapControl::~IBitmapControl() = default;

bool IBitmapControl::Draw(IGraphics* graphics) {
    // Strips with fewer than two frames skip the value mapping and draw frame 1.
    const int frame = mBitmap.N < 2 ? 1 : FrameForValue(mBitmap.N, GetValue());
    return graphics->BlitBitmapFrame(&mBitmap, &mRECT, frame, &mBlend);
}
