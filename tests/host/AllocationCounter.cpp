#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SORVEL_NO_MALLOC_HOOK 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SORVEL_NO_MALLOC_HOOK 1
#endif
#endif

namespace {

std::atomic<int> gScopes{0};
std::atomic<size_t> gAllocs{0};
std::atomic<size_t> gFrees{0};
// Allocations still to go before the one that fails; below zero when none is to fail.
std::atomic<long> gFailCountdown{-1};
std::atomic<bool> gFailed{false};

// True for the one allocation chosen to fail. A failed allocation is not counted: there is
// nothing to free.
inline bool FailThisOne() {
    long left = gFailCountdown.load(std::memory_order_relaxed);
    while (left >= 0 && !gFailCountdown.compare_exchange_weak(left, left - 1))
        ;
    if (left != 0)
        return false;
    gFailed.store(true);
    return true;
}

inline void* Refused() {
    errno = ENOMEM;
    return nullptr;
}

inline void CountAlloc() {
    if (gScopes.load(std::memory_order_relaxed) > 0)
        gAllocs.fetch_add(1, std::memory_order_relaxed);
}
inline void CountFree(void* p) {
    if (p && gScopes.load(std::memory_order_relaxed) > 0)
        gFrees.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

#ifndef SORVEL_NO_MALLOC_HOOK
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);

// Defined in the executable and exported, these take the place of libc's for every module in
// the process.
#define SORVEL_HOOK __attribute__((visibility("default")))
SORVEL_HOOK void* malloc(size_t n) {
    if (FailThisOne())
        return Refused();
    CountAlloc();
    return __libc_malloc(n);
}
SORVEL_HOOK void* calloc(size_t n, size_t s) {
    if (FailThisOne())
        return Refused();
    CountAlloc();
    return __libc_calloc(n, s);
}
SORVEL_HOOK void* realloc(void* p, size_t n) {
    if (FailThisOne())
        return Refused();
    CountAlloc();
    if (p)
        CountFree(p);
    return __libc_realloc(p, n);
}
SORVEL_HOOK void* memalign(size_t a, size_t n) {
    if (FailThisOne())
        return Refused();
    CountAlloc();
    return __libc_memalign(a, n);
}
SORVEL_HOOK void* aligned_alloc(size_t a, size_t n) {
    if (FailThisOne())
        return Refused();
    CountAlloc();
    return __libc_memalign(a, n);
}
SORVEL_HOOK int posix_memalign(void** out, size_t a, size_t n) {
    if (FailThisOne())
        return ENOMEM;
    void* p = __libc_memalign(a, n);
    if (!p)
        return ENOMEM;
    CountAlloc();
    *out = p;
    return 0;
}
SORVEL_HOOK void free(void* p) {
    CountFree(p);
    __libc_free(p);
}
}
#endif

namespace testhost {

namespace {
size_t gAllocsAtOpen = 0;
size_t gFreesAtOpen = 0;
} // namespace

bool AllocationCountingAvailable() {
#ifdef SORVEL_NO_MALLOC_HOOK
    return false;
#else
    return true;
#endif
}

AllocationScope::AllocationScope() {
    gAllocsAtOpen = gAllocs.load();
    gFreesAtOpen = gFrees.load();
    gScopes.fetch_add(1);
}

AllocationScope::~AllocationScope() {
    gScopes.fetch_sub(1);
}

AllocationFailure::AllocationFailure(size_t index) {
    gFailed.store(false);
    gFailCountdown.store(static_cast<long>(index));
}

AllocationFailure::~AllocationFailure() {
    gFailCountdown.store(-1);
}

bool AllocationFailure::Happened() const {
    return gFailed.load();
}

size_t AllocationScope::Allocations() const {
    return gAllocs.load() - gAllocsAtOpen;
}

long AllocationScope::Outstanding() const {
    return static_cast<long>(gAllocs.load() - gAllocsAtOpen) -
           static_cast<long>(gFrees.load() - gFreesAtOpen);
}

} // namespace testhost
