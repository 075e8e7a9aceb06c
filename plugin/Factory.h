#pragma once

#include "pluginterfaces/base/ipluginbase.h"

class Sorvel;

namespace sorvel {

// One reference per call; the first call (or the first after the last release) builds it.
Steinberg::IPluginFactory* GetPluginFactory();

Steinberg::FUnknown* CreateProcessorInterface(void* context);
Sorvel* CreatePluginInstance();

} // namespace sorvel
