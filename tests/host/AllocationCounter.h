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

} // namespace testhost
