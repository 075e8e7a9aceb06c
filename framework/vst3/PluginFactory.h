/*
 * Declares a reference-counted VST 3 class factory whose classes are data records paired with a
 * creation callback. Classes go in through registerClass, and a host then lists them by index and
 * creates them by id. The lifetime follows the reference count, so the factory belongs on the heap
 * and ends with its last release.
 */
#pragma once

#include <atomic>
#include <vector>

#include "pluginterfaces/base/ipluginbase.h"

namespace sorvel::vst {

using CreateFunction = Steinberg::FUnknown* (*)(void* context);

// The module's class factory: vendor record, registered classes, instance creation.
class PluginFactory : public Steinberg::IPluginFactory3 {
public:
    explicit PluginFactory(const Steinberg::PFactoryInfo& info);
    virtual ~PluginFactory();

    // A copy would carry its own count and table while hosts still hold pointers to the original.
    PluginFactory(const PluginFactory&) = delete;
    PluginFactory& operator=(const PluginFactory&) = delete;

    // Copies *info, so the caller's record may go away afterwards. The context is kept as a bare
    // pointer and has to stay usable for createFunc as long as instances can be made. False when
    // info or createFunc is null.
    bool registerClass(const Steinberg::PClassInfo2* info, CreateFunction createFunc,
                       void* context);

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;
    Steinberg::int32 PLUGIN_API countClasses() override;
    Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index,
                                               Steinberg::PClassInfo* info) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid,
                                                 void** obj) override;
    Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index,
                                                Steinberg::PClassInfo2* info) override;
    Steinberg::tresult PLUGIN_API getClassInfoUnicode(Steinberg::int32 index,
                                                      Steinberg::PClassInfoW* info) override;
    Steinberg::tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) override;

private:
    struct ClassEntry {
        Steinberg::PClassInfo2 info8;
        // The same class data in wide characters, derived from info8 at registration.
        Steinberg::PClassInfoW info16;
        // Hands over one reference with the object it returns, which createInstance releases.
        CreateFunction createFunc;
        void* context;
    };

    const ClassEntry* Entry(Steinberg::int32 index) const;

    // Starts at 1 for whoever constructed the factory, so no addRef is due after construction.
    std::atomic<Steinberg::uint32> mRefCount{1};
    Steinberg::PFactoryInfo mFactoryInfo;
    std::vector<ClassEntry> mClasses;
};

// The live factory, or null; the factory clears it when it is destroyed. It holds no reference.
extern PluginFactory* PluginFactoryInstance;

} // namespace sorvel::vst
