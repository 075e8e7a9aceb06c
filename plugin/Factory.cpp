/*
 * Gives the host one shared, reference-counted factory and, through it, new plug-in instances.
 * GetPluginFactory builds the factory on demand and registers CreateProcessorInterface as the
 * callback for its single class. That callback gets its object from CreatePluginInstance.
 */
#include "plugin/Factory.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "framework/vst3/ModuleEntry.h"
#include "framework/vst3/PluginFactory.h"
#include "plugin/ProductIdentity.h"
#include "plugin/Sorvel.h"

using namespace Steinberg;

bool HandleModuleEntry() {
    return true;
}
bool HandleModuleExit() {
    return true;
}

namespace sorvel {
namespace {

PFactoryInfo MakeFactoryInfo() {
    PFactoryInfo info;
    // Clears the bytes behind each string as well, so the whole struct is defined.
    std::memset(static_cast<void*>(&info), 0, sizeof info);
    strncpy8(info.vendor, kVendor, PFactoryInfo::kNameSize);
    strncpy8(info.url, kVendorUrl, PFactoryInfo::kURLSize);
    strncpy8(info.email, kVendorEmail, PFactoryInfo::kEmailSize);
    info.flags = PFactoryInfo::kUnicode;
    return info;
}

void MakeClassId(TUID cid) {
    // Writes each word's highest byte first on any machine: 0x01020304 becomes 01 02 03 04.
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            cid[w * 4 + b] = static_cast<char>((PluginClassId[w] >> (24 - 8 * b)) & 0xFF);
}

} // namespace

IPluginFactory* GetPluginFactory() {
    // Two first calls at once must not build two factories.
    static std::mutex creation;
    std::lock_guard<std::mutex> lock(creation);

    // An existing factory gains a reference for this caller; a new one starts with the reference
    // its first caller receives.
    if (vst::PluginFactoryInstance) {
        vst::PluginFactoryInstance->addRef();
        return vst::PluginFactoryInstance;
    }

    static const PFactoryInfo PluginFactoryInfo = MakeFactoryInfo();
    vst::PluginFactoryInstance = new vst::PluginFactory(PluginFactoryInfo);

    TUID cid;
    MakeClassId(cid);
    static const PClassInfo2 PluginClassInfo(cid, PClassInfo::kManyInstances, "Audio Module Class",
                                             kProductName, 2, "Fx", nullptr, kVersionText,
                                             "VST 3.6.5");
    vst::PluginFactoryInstance->registerClass(&PluginClassInfo, CreateProcessorInterface, nullptr);
    return vst::PluginFactoryInstance;
}

FUnknown* CreateProcessorInterface(void*) {
    Sorvel* plug = CreatePluginInstance();
    // Sorvel contains several FUnknown bases, so a direct conversion would be ambiguous; going
    // through IAudioProcessor picks one.
    return plug ? static_cast<Vst::IAudioProcessor*>(plug) : nullptr;
}

Sorvel* CreatePluginInstance() {
    static std::recursive_mutex InstanceCreationMutex;
    std::lock_guard<std::recursive_mutex> lock(InstanceCreationMutex);
    return new Sorvel();
}

} // namespace sorvel
