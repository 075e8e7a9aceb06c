#pragma once

#include "framework/graphics/IControl.h"

// Shows one frame of a vertically stacked strip, chosen by the value.
class IBitmapControl : public IControl {
public:
    IBitmapControl(IEditorDelegate* plug, int x, int y, int paramIdx, IBitmapStrip* bitmap,
                   int blendMethod = IChannelBlend::kBlendNone);
    ~IBitmapControl() override;

    bool Draw(IGraphics* graphics) override;

    const IBitmapStrip& GetBitmap() const { return mBitmap; }

protected:
    IBitmapStrip mBitmap;
};
