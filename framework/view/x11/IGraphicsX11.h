#pragma once

#include <memory>
#include <vector>

#include "framework/graphics/IGraphics.h"

class IGraphicsX11Window;
namespace Steinberg {
namespace Linux {
class IRunLoop;
} // namespace Linux
} // namespace Steinberg

namespace sorvel_x11 {
class RunLoopTimer;
class RunLoopEvents;
} // namespace sorvel_x11

// The editor surface on Linux: its view is an X11 child window of the host's window, its timer
// and X events run on the host's run loop. No thread of its own.
class IGraphicsX11 : public IGraphics {
public:
    IGraphicsX11(IEditorDelegate* plug, int width, int height, int fps = 0);
    ~IGraphicsX11() override;

    // parent is an X11EmbedParent; null, or one without a window, opens nothing.
    void* OpenEditorView(void* parent) override;
    void CloseEditorView() override;
    bool PresentBackBuffer(IRECT* area) override;
    LICE_IBitmap* LoadPlatformBitmap(int bitmapId, const char* fileName) override;

    unsigned OpenViewNumber() const override { return mView ? mOpenings : 0; }

    IGraphicsX11Window* GetOpenView() const { return mView.get(); }

    // Called through the handlers registered with the host's run loop.
    void OnRunLoopTimer();
    void OnRunLoopEvents();

private:
    template <class Step> void Dispatch(Step step);

    std::unique_ptr<IGraphicsX11Window> mView;
    // Views closed while one of their own handlers was running; freed once it has returned.
    std::vector<std::unique_ptr<IGraphicsX11Window>> mClosed;
    int mDispatchDepth = 0;
    unsigned mOpenings = 0;

    Steinberg::Linux::IRunLoop* mRunLoop = nullptr;
    // They live as long as the surface: a host may call a handler once more after it was
    // unregistered, and they then reach a closed view, which ignores the call.
    sorvel_x11::RunLoopTimer* mTimer = nullptr;
    sorvel_x11::RunLoopEvents* mEvents = nullptr;
    bool mTimerRegistered = false;
    bool mEventsRegistered = false;
};
