/*
 * Creates the X11 editor surface; the caller takes ownership, and the unique_ptr covers failures
 * before the release.
 */
#include "editor/EditorGraphics.h"

#include <memory>

#include "framework/graphics/ResourceLookup.h"
#include "framework/view/x11/IGraphicsX11.h"

IGraphics* CreateEditorGraphics(IPlugBase* plug, int width, int height, int fps) {
    auto graphics = std::make_unique<IGraphicsX11>(plug, width, height, fps);
    graphics->SetBundleID(kSorvelBundleId);
    return graphics.release();
}
