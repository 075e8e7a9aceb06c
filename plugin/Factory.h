#pragma once

#include <cstdint>

#include "pluginterfaces/base/ipluginbase.h"

class Sorvel;

namespace sorvel {

constexpr uint32_t FourCC(const char (&code)[5]) {
    return static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

constexpr uint32_t kUniqueId = FourCC("aa6k");
constexpr uint32_t kMakerId = FourCC("TsVn");
constexpr uint32_t PluginClassId[4] = {0xF2AEE70D, 0x00DE4F4E, kMakerId, kUniqueId};

// One reference per call; the first call (or the first after the last release) builds it.
Steinberg::IPluginFactory* GetPluginFactory();

Steinberg::FUnknown* CreateProcessorInterface(void* context);
Sorvel* CreatePluginInstance();

} // namespace sorvel
