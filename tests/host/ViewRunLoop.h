#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

namespace testhost {

// The host's run loop as a plug-in editor sees it. The test drives it: it fires the timers and
// calls the handlers of readable descriptors when told to, and can play the habits of real
// hosts. It holds a reference on every registered handler, as hosts that count references do.
// It lives on the test's stack and does no reference counting of its own.
class TestRunLoop : public Steinberg::Linux::IRunLoop {
public:
    // A host that never reports a descriptor as readable: only the timers run.
    bool reportReadable = true;
    // A host that calls a handler once more after it was unregistered.
    bool callAgainAfterUnregister = false;

    Steinberg::tresult PLUGIN_API registerEventHandler(
        Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API
    unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval ms) override;
    Steinberg::tresult PLUGIN_API
    unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    size_t TimerCount() const { return mTimers.size(); }
    size_t EventHandlerCount() const { return mFds.size(); }
    Steinberg::Linux::TimerInterval Interval(size_t i = 0) const { return mTimers.at(i).ms; }
    int Fd(size_t i = 0) const { return mFds.at(i).fd; }
    int Registrations() const { return mRegistrations; }

    // Fires every timer once, then the once-more calls that are due.
    void Tick();
    // Calls the handlers of readable descriptors until none has become readable for quietMs.
    void DispatchEvents(int quietMs = 30);
    // Ticks count times, dispatching events between ticks, like a host's idle loop.
    void Run(int ticks, int quietMs = 30);
    // Runs timers at their intervals and descriptors as they become readable until done()
    // or the timeout; the result of done().
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 3000);

private:
    struct TimerEntry {
        Steinberg::IPtr<Steinberg::Linux::ITimerHandler> handler;
        Steinberg::Linux::TimerInterval ms;
    };
    struct FdEntry {
        Steinberg::IPtr<Steinberg::Linux::IEventHandler> handler;
        int fd;
    };
    void CallOnceMore();

    std::vector<TimerEntry> mTimers, mLateTimers;
    std::vector<FdEntry> mFds, mLateFds;
    int mRegistrations = 0;
};

// The host's frame around a view; it offers the run loop unless that is null.
class TestPlugFrame : public Steinberg::IPlugFrame {
public:
    explicit TestPlugFrame(TestRunLoop* runLoop) : mRunLoop(runLoop) {}

    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView*, Steinberg::ViewRect*) override {
        ++resizeRequests;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    int resizeRequests = 0;

private:
    TestRunLoop* mRunLoop;
};

} // namespace testhost
