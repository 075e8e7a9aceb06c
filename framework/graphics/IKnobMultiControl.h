#pragma once

#include "framework/graphics/IControl.h"

// A knob drawn as one frame of a stacked strip; dragging and the wheel move its value.
class IKnobMultiControl : public IControl {
public:
    enum EDirection { kVertical = 0, kHorizontal = 1 };

    IKnobMultiControl(IEditorDelegate* plug, int x, int y, int paramIdx, IBitmapStrip* bitmap,
                      int direction = kVertical, double gearing = 4.0);
    ~IKnobMultiControl() override;

    bool Draw(IGraphics* graphics) override;
    void OnMouseDrag(int x, int y, int dX, int dY, IMouseModifiers* mod) override;
    void OnMouseWheel(int x, int y, IMouseModifiers* mod, int d) override;

    const IBitmapStrip& GetBitmap() const { return mBitmap; }
    int GetDirection() const { return mDirection; }
    double GetGearing() const { return mGearing; }

private:
    IBitmapStrip mBitmap;
    int mDirection;
    double mGearing;
};
