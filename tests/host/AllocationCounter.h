#pragma once

#include <cstddef>

// Counts heap allocations made anywhere in the process, the loaded bundle included, while a
// scope is open. Not available under sanitizers, which own malloc themselves.
namespace testhost {

bool AllocationCountingAvailable();

class AllocationScope {

public:
    AllocationScope();
    ~AllocationScope();
    AllocationScope(const AllocationScope&) = delete;
    AllocationScope& operator=(const AllocationScope&) = delete;

    // Allocations (malloc, calloc, realloc, operator new) since the scope opened.
    size_t Allocations() const;
    // Allocations minus frees since the scope opened.
    long Outstanding() const;
};

// While it lives, one allocation fails as an exhausted heap would fail it: the one with the
// given index among those made after construction (0: the very next one), by any thread.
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
