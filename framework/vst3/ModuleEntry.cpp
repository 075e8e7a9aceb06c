/*
 * Counts module entries that bring a library handle and keeps the first handle until the count is
 * back at zero. One mutex guards both, while the plug-in's own hooks run outside it.
 */
#include "framework/vst3/ModuleEntry.h"

#include <mutex>

namespace sorvel::vst {
namespace {

std::mutex gModuleMutex;
int gModuleCounter = 0;
void* gModuleHandle = nullptr;

} // namespace

bool EnterModule(void* sharedLibraryHandle) {
    {
        std::lock_guard<std::mutex> lock(gModuleMutex);
        if (sharedLibraryHandle) {
            if (gModuleCounter++ == 0)
                gModuleHandle = sharedLibraryHandle;
        }
    }
    return HandleModuleEntry();
}

bool ExitModule() {
    // A hook that refuses leaves the count and the handle as they were.
    if (!HandleModuleExit())
        return false;
    std::lock_guard<std::mutex> lock(gModuleMutex);
    if (gModuleCounter > 0 && --gModuleCounter == 0)
        gModuleHandle = nullptr;
    return true;
}

void* ModuleHandle() {
    std::lock_guard<std::mutex> lock(gModuleMutex);
    return gModuleHandle;
}

} // namespace sorvel::vst
