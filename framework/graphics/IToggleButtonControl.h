#pragma once

#include "framework/graphics/IBitmapControl.h"

// Two-state button: frame 2 of its strip when the value is 1.0, frame 1 otherwise.
class IToggleButtonControl : public IBitmapControl {
public:
    IToggleButtonControl(IEditorDelegate* plug, int x, int y, int paramIdx, IBitmapStrip* bitmap,
                         bool clicksEnabled = true);
    ~IToggleButtonControl() override;

    bool Draw(IGraphics* graphics) override;
    void OnMouseDown(int x, int y, IMouseModifiers* mod) override;

    bool ClicksEnabled() const { return mClicksEnabled; }

private:
    bool mClicksEnabled;
};
