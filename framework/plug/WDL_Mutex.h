#pragma once

#include <mutex>

// The plug-in mutex: recursive, because parameter application re-enters it from every path
// that already holds it (a block, a state load, an editor edit).
class WDL_Mutex {
public:
    void lock() { mMutex.lock(); }
    void unlock() { mMutex.unlock(); }
    bool try_lock() { return mMutex.try_lock(); }

private:
    std::recursive_mutex mMutex;
};

using WDL_MutexLock = std::lock_guard<WDL_Mutex>;
