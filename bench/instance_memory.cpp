// Resident memory that each plug-in instance adds while no editor is open. The first instance
// decodes the editor's images into the process-wide cache; the figure is for every later one.

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "TestHost.h"

namespace {

constexpr long kGoalKiB = 32;

long ResidentKiB() {
    long size = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return -1;
    const int read = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

} // namespace

int main() {
    testhost::Module module;
    std::vector<testhost::ScopedInstance> instances;
    instances.emplace_back(testhost::CreateInitializedInstance(module));
    if (!instances.back()) {
        std::fprintf(stderr, "the warm-up instance could not be created\n");
        return 1;
    }

    for (int count : {100, 400}) {
        // Reserved first, so the list's own growth is not counted.
        instances.reserve(instances.size() + static_cast<size_t>(count));
        const long before = ResidentKiB();
        for (int i = 0; i < count; ++i) {
            instances.emplace_back(testhost::CreateInitializedInstance(module));
            if (!instances.back()) {
                std::fprintf(stderr, "instance %zu could not be created\n", instances.size());
                return 1;
            }
        }
        const long after = ResidentKiB();
        if (before < 0 || after < 0) {
            std::fprintf(stderr, "/proc/self/statm could not be read\n");
            return 1;
        }
        const double perInstance = static_cast<double>(after - before) / count;
        const bool ok = perInstance <= kGoalKiB;
        std::printf("%d more instances: %.1f KiB resident each (goal <= %ld KiB: %s)\n", count,
                    perInstance, kGoalKiB, ok ? "met" : "missed");
    }

    instances.clear();
    return 0;
}
