/*
 * Shows the editor in an X11 child window and drives it from the host's run loop. OpenEditorView
 * creates the view and registers two reference-counted handlers, one for the timer and one for the
 * X connection's file descriptor. Their calls come back through Dispatch, which runs a step on the
 * current view and closes it when the step reports that the window is gone. Closing undoes the
 * registrations before it closes the view, and a view closed from inside its own step is kept
 * until the outermost Dispatch has finished.
 */
#include "framework/view/x11/IGraphicsX11.h"

#include <atomic>
#include <cmath>

#include "framework/graphics/BitmapCache.h"
#include "framework/view/x11/IGraphicsX11Window.h"
#include "framework/view/x11/X11EmbedParent.h"
#include "pluginterfaces/gui/iplugview.h"

using namespace Steinberg;

namespace sorvel_x11 {

// Starts with one reference, which IGraphicsX11 holds; the host may add its own, so a handler can
// outlive the surface. Detach clears the target, and later calls then do nothing.
template <class Interface> class RunLoopHandler : public Interface {
public:
    explicit RunLoopHandler(IGraphicsX11* target) : mTarget(target) {}
    virtual ~RunLoopHandler() = default;

    void Detach() { mTarget = nullptr; }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (FUnknownPrivate::iidEqual(iid, Interface::iid) ||
            FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
            this->addRef();
            *obj = static_cast<Interface*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++mRefs; }
    uint32 PLUGIN_API release() override {
        const uint32 left = --mRefs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    IGraphicsX11* mTarget;

private:
    std::atomic<uint32> mRefs{1};
};

class RunLoopTimer : public RunLoopHandler<Linux::ITimerHandler> {
public:
    using RunLoopHandler::RunLoopHandler;
    void PLUGIN_API onTimer() override {
        if (mTarget)
            mTarget->OnRunLoopTimer();
    }
};

class RunLoopEvents : public RunLoopHandler<Linux::IEventHandler> {
public:
    using RunLoopHandler::RunLoopHandler;
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override {
        if (mTarget)
            mTarget->OnRunLoopEvents();
    }
};

} // namespace sorvel_x11

IGraphicsX11::IGraphicsX11(IEditorDelegate* plug, int width, int height, int fps)
    : IGraphics(plug, width, height, fps) {}

IGraphicsX11::~IGraphicsX11() {
    CloseEditorView();
    mClosed.clear();
    // mEvents is created together with mTimer, so one test covers both.
    if (mTimer) {
        mTimer->Detach();
        mTimer->release();
        mEvents->Detach();
        mEvents->release();
    }
}

void* IGraphicsX11::OpenEditorView(void* parent) {
    CloseEditorView();
    const auto* embed = static_cast<const X11EmbedParent*>(parent);
    if (!embed || !embed->window)
        return nullptr;
    mView = IGraphicsX11Window::Create(this, embed->window);
    if (!mView)
        return nullptr;
    ++mOpenings;

    if (embed->runLoop) {
        if (!mTimer) {
            mTimer = new sorvel_x11::RunLoopTimer(this);
            mEvents = new sorvel_x11::RunLoopEvents(this);
        }
        mRunLoop = embed->runLoop;
        mRunLoop->addRef();
        // At 60 frames per second, 1000 / 60 = 16.67 rounds to 17 ms.
        const auto interval = static_cast<Linux::TimerInterval>(std::lround(1000.0 / FPS()));
        mTimerRegistered = mRunLoop->registerTimer(mTimer, interval) == kResultOk;
        mEventsRegistered =
            mRunLoop->registerEventHandler(mEvents, mView->FileDescriptor()) == kResultOk;
    }
    // With nothing to wait for its Expose on, the editor shows its first picture now.
    if (!mTimerRegistered && !mEventsRegistered)
        mView->DrawNow();
    return mView.get();
}

void IGraphicsX11::CloseEditorView() {
    if (!mView)
        return;
    // Unregistering comes before Close, which ends the connection whose descriptor the host is
    // watching.
    if (mRunLoop) {
        if (mTimerRegistered)
            mRunLoop->unregisterTimer(mTimer);
        if (mEventsRegistered)
            mRunLoop->unregisterEventHandler(mEvents);
        mRunLoop->release();
        mRunLoop = nullptr;
    }
    mTimerRegistered = mEventsRegistered = false;
    mView->Close();
    if (mDispatchDepth > 0)
        mClosed.push_back(std::move(mView));
    else
        mView.reset();
}

template <class Step> void IGraphicsX11::Dispatch(Step step) {
    // The step may close the editor or open another. The old view then waits in mClosed, so a new
    // one cannot get the same address and the comparison below is reliable.
    IGraphicsX11Window* view = mView.get();
    if (!view)
        return;
    ++mDispatchDepth;
    const bool alive = step(view);
    // Lowered first, so that a close from the outermost call frees the view at once instead of
    // parking it in mClosed.
    --mDispatchDepth;
    // The host destroyed our window (or the server went away): the view closes as if removed.
    if (!alive && mView.get() == view)
        CloseEditorView();
    if (mDispatchDepth == 0)
        mClosed.clear();
}

void IGraphicsX11::OnRunLoopTimer() {
    Dispatch([](IGraphicsX11Window* view) { return view->OnTimer(); });
}

void IGraphicsX11::OnRunLoopEvents() {
    Dispatch([](IGraphicsX11Window* view) { return view->OnEvents(); });
}

bool IGraphicsX11::PresentBackBuffer(IRECT* area) {
    if (!mView || !area)
        return false;
    return mView->Present(*area);
}

LICE_IBitmap* IGraphicsX11::LoadPlatformBitmap(int, const char* fileName) {
    return ::LoadPlatformBitmap(GetBundleID(), fileName);
}
