/*
 * Flips its value between 0 and 1 on a press and picks one of two strip frames from it.
 */
#include "framework/graphics/IToggleButtonControl.h"

#include "framework/graphics/IGraphics.h"

IToggleButtonControl::IToggleButtonControl(IEditorDelegate* plug, int x, int y, int paramIdx,
                                           IBitmapStrip* bitmap, bool clicksEnabled)
    : IBitmapControl(plug, x, y, paramIdx, bitmap), mClicksEnabled(clicksEnabled) {}

IToggleButtonControl::~IToggleButtonControl() = default;

bool IToggleButtonControl::Draw(IGraphics* graphics) {
    return graphics->BlitBitmapFrame(&mBitmap, &mRECT, GetValue() == 1.0 ? 2 : 1, &mBlend);
}

void IToggleButtonControl::OnMouseDown(int, int, IMouseModifiers* mod) {
    if (!mClicksEnabled || !mod->L || mod->R)
        return;
    // Only an exact 0.0 switches on; an in-between value such as 0.5 goes to 0.0.
    SetValue(GetValue() == 0.0 ? 1.0 : 0.0);
    MarkDirty();
}
