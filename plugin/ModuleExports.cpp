// The module's only exported symbols.
#include "framework/vst3/ModuleEntry.h"
#include "plugin/Factory.h"

extern "C" {

// The qualified name reaches the factory code in namespace sorvel; without it this function would
// call itself. C linkage keeps the exported name unmangled.
__attribute__((visibility("default"))) Steinberg::IPluginFactory* GetPluginFactory() {
    return sorvel::GetPluginFactory();
}

__attribute__((visibility("default"))) bool ModuleEntry(void* sharedLibraryHandle) {
    return sorvel::vst::EnterModule(sharedLibraryHandle);
}

__attribute__((visibility("default"))) bool ModuleExit() {
    return sorvel::vst::ExitModule();
}
}
