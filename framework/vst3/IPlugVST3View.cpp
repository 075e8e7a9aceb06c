#include "framework/vst3/IPlugVST3View.h"

#include <cstdint>
#include <cstring>

#include "framework/graphics/IGraphics.h"
#include "framework/view/x11/X11EmbedParent.h"
#include "framework/vst3/IPlugVST3.h"
#include "pluginterfaces/base/smartpointer.h"

using namespace Steinberg;

namespace {

bool IsX11Embed(FIDString type) {
    return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0;
}

} // namespace

IPlugVST3View::IPlugVST3View(IPlugVST3* plug) : mPlug(plug) {
    mPlug->addRef();
}

IPlugVST3View::~IPlugVST3View() {
    // A host that releases an attached view without removing it would otherwise leave the
    // window in its parent and our handlers on a run loop it may free before the plug-in.
    if (isAttached())
        removed();
    mPlug->RemoveView(this);
    mPlug->release();
}

tresult PLUGIN_API IPlugVST3View::isPlatformTypeSupported(FIDString type) {
    if (!mPlug->GetGUI())
        return kResultFalse;
    return IsX11Embed(type) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API IPlugVST3View::attached(void* parent, FIDString type) {
    IGraphics* graphics = mPlug->GetGUI();
    if (!graphics)
        return kResultFalse;
    mOpening = 0;
    if (IsX11Embed(type)) {
        Linux::IRunLoop* runLoop = nullptr;
        if (plugFrame && plugFrame->queryInterface(Linux::IRunLoop::iid,
                                                   reinterpret_cast<void**>(&runLoop)) != kResultOk)
            runLoop = nullptr;
        IPtr<Linux::IRunLoop> heldRunLoop = owned(runLoop);

        X11EmbedParent embed;
        embed.window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parent));
        embed.runLoop = runLoop;
        if (graphics->OpenEditorView(&embed))
            mOpening = graphics->OpenViewNumber();
    }
    mPlug->OnEditorOpened();
    CPluginView::attached(parent, type);
    return kResultOk;
}

// Attaching another view of the same plug-in closes this view's window; removing this one
// afterwards must not close the other's.
bool IPlugVST3View::ShowsOpenEditor() const {
    return mOpening != 0 && mPlug->GetGUI()->OpenViewNumber() == mOpening;
}

tresult PLUGIN_API IPlugVST3View::removed() {
    if (IGraphics* graphics = mPlug->GetGUI()) {
        mPlug->OnEditorClosed();
        if (ShowsOpenEditor())
            graphics->CloseEditorView();
    }
    mOpening = 0;
    return CPluginView::removed();
}

tresult PLUGIN_API IPlugVST3View::getSize(ViewRect* size) {
    IGraphics* graphics = mPlug->GetGUI();
    if (!graphics)
        return kResultFalse;
    if (!size)
        return kInvalidArgument;
    *size = ViewRect(0, 0, graphics->Width(), graphics->Height());
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::onSize(ViewRect* newSize) {
    if (!newSize)
        return kResultOk;
    rect = *newSize;
    if (mExpectingNewSize) {
        mPlug->HandleEditorResized();
        mExpectingNewSize = false;
    }
    return kResultOk;
}
