/*
 * Prints the failed property to stderr and aborts, which libFuzzer reports as a crash.
 */
#include <cstdio>
#include <cstdlib>

#include "FuzzInput.h"

namespace fuzz {

void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, what);
    std::abort();
}

} // namespace fuzz
