#pragma once

// The plug-in's own module hooks, called by the load and unload entry points.
bool HandleModuleEntry();
bool HandleModuleExit();

namespace sorvel::vst {

// Bodies of the exported ModuleEntry / ModuleExit: nested entries are counted, and the library
// handle is kept until the last exit.
bool EnterModule(void* sharedLibraryHandle);
bool ExitModule();
void* ModuleHandle();

} // namespace sorvel::vst
