/*
 * Runs a plug-in editor's timers and descriptor handlers on the calling thread, when the test asks
 * for it. Tick() fires the timers and DispatchEvents() polls the descriptors, each over a copy of
 * its list because handlers may change the list. Unregistering can move an entry to a second list,
 * which CallOnceMore() empties after each such pass. Run() and RunUntil() alternate the two, and
 * the plug frame hands the run loop to a view that queries for it.
 */
#include "ViewRunLoop.h"

#include <poll.h>

#include <algorithm>
#include <thread>

#include "TestHost.h"

using namespace Steinberg;
using namespace Steinberg::Linux;

namespace testhost {

namespace {

// Drops the handler's entry; a loop that plays a careless host keeps it to call once more.
template <class Entry, class Handler>
tresult Unregister(std::vector<Entry>& live, std::vector<Entry>& late, bool keepLate,
                   Handler* handler) {
    // Matches by handler pointer and takes the first entry only, so a handler registered for two
    // descriptors needs two calls.
    auto it = std::find_if(live.begin(), live.end(),
                           [&](const Entry& e) { return e.handler.get() == handler; });
    if (it == live.end())
        return kResultFalse;
    // Copied before the erase: the copy holds its own reference, which keeps the handler alive
    // until the late call.
    if (keepLate)
        late.push_back(*it);
    live.erase(it);
    return kResultOk;
}

} // namespace

tresult PLUGIN_API TestRunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd) {
    if (!handler || fd < 0)
        return kInvalidArgument;
    mFds.push_back({IPtr<IEventHandler>(handler), fd});
    ++mRegistrations;
    return kResultOk;
}

tresult PLUGIN_API TestRunLoop::unregisterEventHandler(IEventHandler* handler) {
    return Unregister(mFds, mLateFds, callAgainAfterUnregister, handler);
}

tresult PLUGIN_API TestRunLoop::registerTimer(ITimerHandler* handler, TimerInterval ms) {
    if (!handler || ms == 0)
        return kInvalidArgument;
    mTimers.push_back({IPtr<ITimerHandler>(handler), ms});
    ++mRegistrations;
    return kResultOk;
}

tresult PLUGIN_API TestRunLoop::unregisterTimer(ITimerHandler* handler) {
    return Unregister(mTimers, mLateTimers, callAgainAfterUnregister, handler);
}

tresult PLUGIN_API TestRunLoop::queryInterface(const TUID iid, void** obj) {
    return AnswerOnly<IRunLoop>(this, iid, obj);
}

void TestRunLoop::CallOnceMore() {
    // Handlers may unregister (and so add late calls) while they run: work on copies.
    const std::vector<TimerEntry> timers = std::move(mLateTimers);
    mLateTimers.clear();
    for (const TimerEntry& t : timers)
        t.handler->onTimer();
    // Taken after the late timers have run, so a descriptor handler they unregister still gets its
    // extra call in this pass.
    const std::vector<FdEntry> fds = std::move(mLateFds);
    mLateFds.clear();
    for (const FdEntry& f : fds)
        f.handler->onFDIsSet(f.fd);
}

void TestRunLoop::Tick() {
    const std::vector<TimerEntry> timers = mTimers;
    for (const TimerEntry& t : timers)
        t.handler->onTimer();
    CallOnceMore();
}

void TestRunLoop::DispatchEvents(int quietMs) {
    if (!reportReadable)
        return;
    // The cap ends the loop even if a handler leaves its descriptor readable and poll() never
    // times out.
    for (int rounds = 0; rounds < 1000; ++rounds) {
        const std::vector<FdEntry> fds = mFds;
        if (fds.empty())
            return;
        std::vector<pollfd> polls;
        for (const FdEntry& f : fds)
            polls.push_back({f.fd, POLLIN, 0});
        if (poll(polls.data(), polls.size(), quietMs) <= 0)
            return;
        // poll() reports hang-ups and errors without being asked for them; they reach the handler
        // as well.
        for (size_t i = 0; i < fds.size(); ++i)
            if (polls[i].revents & (POLLIN | POLLHUP | POLLERR))
                fds[i].handler->onFDIsSet(fds[i].fd);
        CallOnceMore();
    }
}

void TestRunLoop::Run(int ticks, int quietMs) {
    for (int i = 0; i < ticks; ++i) {
        Tick();
        if (reportReadable)
            DispatchEvents(quietMs);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(quietMs));
    }
}

bool TestRunLoop::RunUntil(const std::function<bool()>& done, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Read once at the start: the first timer's interval paces Tick(), which fires every timer.
    const TimerInterval interval = mTimers.empty() ? 40 : mTimers.front().ms;
    auto nextTick = Clock::now();
    while (!done()) {
        const auto now = Clock::now();
        if (now >= end)
            return done();
        if (now >= nextTick) {
            Tick();
            // Counted from this tick's start, so missed ticks are dropped: at 40 ms, a handler
            // taking 100 ms gives ticks at 0 and 100, with none made up for 40 and 80.
            nextTick = now + std::chrono::milliseconds(interval);
        }
        // Held at zero or above because a negative timeout would make poll() block without limit.
        const int wait = static_cast<int>(
            std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::min(nextTick, end) - Clock::now())
                                       .count()));
        if (reportReadable && !mFds.empty())
            DispatchEvents(std::min(wait, 10));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(wait, 10)));
    }
    return true;
}

tresult PLUGIN_API TestPlugFrame::queryInterface(const TUID iid, void** obj) {
    if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) ||
        FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
        *obj = static_cast<IPlugFrame*>(this);
        return kResultOk;
    }
    // With a null run loop the query falls through to kNoInterface and a null pointer.
    if (mRunLoop && FUnknownPrivate::iidEqual(iid, IRunLoop::iid)) {
        *obj = static_cast<IRunLoop*>(mRunLoop);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

} // namespace testhost
