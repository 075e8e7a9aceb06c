/*
 * Registers the bundle identifier before building the surface, then holds the surface in a
 * unique_ptr until the caller takes ownership, so a throw frees it.
 */
#include "plugin/EditorGraphics.h"

#include <memory>

#include "framework/graphics/ResourceLookup.h"
#include "framework/plug/IPlugBase.h"
#include "framework/view/x11/IGraphicsX11.h"
#include "plugin/ProductIdentity.h"

IGraphics* CreateEditorGraphics(IPlugBase* plug, int width, int height, int fps) {
    SetOwnBundleID(sorvel::kBundleId);
    auto graphics = std::make_unique<IGraphicsX11>(plug, width, height, fps);
    graphics->SetBundleID(sorvel::kBundleId);
    return graphics.release();
}
