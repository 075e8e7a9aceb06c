#include "framework/view/x11/IGraphicsX11.h"

#include "framework/graphics/BitmapCache.h"

IGraphicsX11::IGraphicsX11(IPlugBase* plug, int width, int height, int fps)
    : IGraphics(plug, width, height, fps) {}

IGraphicsX11::~IGraphicsX11() {
    CloseEditorView();
}

void* IGraphicsX11::OpenEditorView(void*) {
    CloseEditorView();
    return nullptr;
}

void IGraphicsX11::CloseEditorView() {}

bool IGraphicsX11::PresentBackBuffer(IRECT*) {
    return false;
}

LICE_IBitmap* IGraphicsX11::LoadPlatformBitmap(int, const char* fileName) {
    return ::LoadPlatformBitmap(GetBundleID(), fileName);
}
