#pragma once

#include "framework/graphics/IGraphics.h"

// The editor surface on Linux. It has no window yet: no view opens and nothing is presented.
class IGraphicsX11 : public IGraphics {
public:
    IGraphicsX11(IPlugBase* plug, int width, int height, int fps = 0);
    ~IGraphicsX11() override;

    void* OpenEditorView(void* parent) override;
    void CloseEditorView() override;
    bool PresentBackBuffer(IRECT* area) override;
    LICE_IBitmap* LoadPlatformBitmap(int bitmapId, const char* fileName) override;
};
