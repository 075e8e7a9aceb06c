#pragma once

#include <cstddef>

// Counts heap allocations and anonymous memory mappings made anywhere in the process, the loaded
// bundle included, while a scope is open. Not available under sanitizers, which own malloc
// themselves.
namespace testhost {

bool AllocationCountingAvailable();

class AllocationScope {

public:
    AllocationScope();
    ~AllocationScope();
    AllocationScope(const AllocationScope&) = delete;
    AllocationScope& operator=(const AllocationScope&) = delete;

    // Allocations (malloc, calloc, realloc, operator new, anonymous mmap) since the scope opened.
    size_t Allocations() const;
    // Allocations minus frees (munmap included) since the scope opened.
    long Outstanding() const;
};

// While it lives, one allocation fails as exhausted memory would fail it: the one with the given
// index among those made after construction (0: the very next one), by any thread, anonymous
// mappings included.
class AllocationFailure {
public:
    explicit AllocationFailure(size_t index);
    ~AllocationFailure();
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;

    // Whether the chosen allocation was reached and refused.
    bool Happened() const;
};

} // namespace testhost
