/*
 * Turns drag distance and wheel steps into value changes, and draws the strip frame that matches
 * the value.
 */
#include "framework/graphics/IKnobMultiControl.h"

#include "framework/graphics/IGraphics.h"

// The rectangle is one frame in size: a 48 by 4800 strip of 100 frames gives 48 by 48.
IKnobMultiControl::IKnobMultiControl(IEditorDelegate* plug, int x, int y, int paramIdx,
                                     IBitmapStrip* bitmap, int direction, double gearing)
    : IControl(plug, IRECT(x, y, x + bitmap->W, y + bitmap->H / bitmap->N), paramIdx),
      mBitmap(*bitmap), mDirection(direction), mGearing(gearing) {}

IKnobMultiControl::~IKnobMultiControl() = default;

bool IKnobMultiControl::Draw(IGraphics* graphics) {
    return graphics->BlitBitmapFrame(&mBitmap, &mRECT, FrameForValue(mBitmap.N, GetValue()),
                                     &mBlend);
}

void IKnobMultiControl::OnMouseDrag(int, int, int dX, int dY, IMouseModifiers* mod) {
    // Either modifier makes the drag ten times finer. With gearing 4, dragging a 48 pixel knob up
    // by 48 adds -48 / -48 / 4 = 0.25.
    const double gearing = mod->S || mod->C ? mGearing * 10.0 : mGearing;
    // Screen y grows downwards, so dividing by top - bottom makes an upward drag raise the value.
    if (mDirection == kVertical)
        SetValue(GetValue() +
                 static_cast<double>(dY) / static_cast<double>(mRECT.T - mRECT.B) / gearing);
    else
        SetValue(GetValue() +
                 static_cast<double>(dX) / static_cast<double>(mRECT.R - mRECT.L) / gearing);
    // SetValue stores the sum unbounded; MarkDirty clamps it before the plug-in gets it.
    MarkDirty();
}

void IKnobMultiControl::OnMouseWheel(int, int, IMouseModifiers* mod, int d) {
    const double step = mod->S || mod->C ? 0.001 : 0.01;
    SetValue(GetValue() + static_cast<double>(d) * step);
    MarkDirty();
}
