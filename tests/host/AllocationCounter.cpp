#include "AllocationCounter.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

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

// False for the allocation chosen to fail; any other is counted and may go ahead.
inline bool Admit() {
    if (FailThisOne())
        return false;
    CountAlloc();
    return true;
}
inline void CountFree(void* p) {
    if (p && gScopes.load(std::memory_order_relaxed) > 0)
        gFrees.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

#ifndef SORVEL_NO_MALLOC_HOOK
namespace {

// Anonymous mappings live in a fixed table: the hooks must not allocate. A mapping that finds the
// table full is neither tracked nor counted. Whole mappings and pieces cut from either end are
// followed; a hole punched in the middle is not.
struct Mapping {
    uintptr_t start, end;
};
constexpr size_t kMaxMappings = 4096;
Mapping gMappings[kMaxMappings];
size_t gMappingCount = 0;
std::atomic_flag gMappingLock = ATOMIC_FLAG_INIT;

class MappingLock {
public:
    MappingLock() {
        while (gMappingLock.test_and_set(std::memory_order_acquire))
            ;
    }
    ~MappingLock() { gMappingLock.clear(std::memory_order_release); }
};

uintptr_t PageEnd(uintptr_t start, size_t len) {
    const uintptr_t page = 4096;
    return (start + len + page - 1) & ~(page - 1);
}

// Called under the lock.
void Untrack(uintptr_t start, uintptr_t end) {
    for (size_t i = 0; i < gMappingCount;) {
        Mapping& m = gMappings[i];
        if (start <= m.start && end >= m.end) {
            CountFree(reinterpret_cast<void*>(m.start));
            m = gMappings[--gMappingCount];
            continue;
        }
        if (start <= m.start && end > m.start)
            m.start = end;
        else if (start < m.end && end >= m.end)
            m.end = start;
        ++i;
    }
}

void* Map(void* addr, size_t len, int prot, int flags, int fd, off_t off) {
    const bool anonymous = (flags & MAP_ANONYMOUS) != 0;
    if (anonymous && FailThisOne()) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    void* p = reinterpret_cast<void*>(syscall(SYS_mmap, addr, len, prot, flags, fd, off));
    if (p == MAP_FAILED)
        return p;
    const uintptr_t start = reinterpret_cast<uintptr_t>(p);
    MappingLock lock;
    if (flags & MAP_FIXED)
        Untrack(start, PageEnd(start, len));
    if (anonymous && gMappingCount < kMaxMappings) {
        gMappings[gMappingCount++] = {start, PageEnd(start, len)};
        CountAlloc();
    }
    return p;
}

} // namespace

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
    return Admit() ? __libc_malloc(n) : Refused();
}
SORVEL_HOOK void* calloc(size_t n, size_t s) {
    return Admit() ? __libc_calloc(n, s) : Refused();
}
SORVEL_HOOK void* realloc(void* p, size_t n) {
    if (!Admit())
        return Refused();
    if (p)
        CountFree(p);
    return __libc_realloc(p, n);
}
SORVEL_HOOK void* memalign(size_t a, size_t n) {
    return Admit() ? __libc_memalign(a, n) : Refused();
}
SORVEL_HOOK void* aligned_alloc(size_t a, size_t n) {
    return Admit() ? __libc_memalign(a, n) : Refused();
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
// The real calls go straight to the kernel: no lookup of libc's symbols, which may allocate.
SORVEL_HOOK void* mmap(void* addr, size_t len, int prot, int flags, int fd, off_t off) {
    return Map(addr, len, prot, flags, fd, off);
}
SORVEL_HOOK void* mmap64(void* addr, size_t len, int prot, int flags, int fd, off_t off) {
    return Map(addr, len, prot, flags, fd, off);
}
SORVEL_HOOK int munmap(void* addr, size_t len) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(addr);
    // Under the lock, so that the range cannot be mapped and tracked anew in between.
    MappingLock lock;
    const int result = static_cast<int>(syscall(SYS_munmap, addr, len));
    if (result == 0)
        Untrack(start, PageEnd(start, len));
    return result;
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
    // The baselines are read before gScopes rises, so nothing counted for this scope slips into
    // them.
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
    // Each difference becomes signed before the subtraction: 5 allocations and 7 frees give -2.
    return static_cast<long>(gAllocs.load() - gAllocsAtOpen) -
           static_cast<long>(gFrees.load() - gFreesAtOpen);
}

} // namespace testhost
