#pragma once

#include <string>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstunits.h"

// A small VST3 host for tests: loads the built bundle the way a host does.
namespace testhost {

// The built bundle and its module, as laid out for Linux hosts.
std::string BundlePath();
std::string ModulePath();

// Loads the module (dlopen + ModuleEntry), and unloads it (ModuleExit + dlclose) on destruction.
class Module {
public:
    explicit Module(const std::string& modulePath = ModulePath());
    ~Module();

    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    void* Handle() const { return mHandle; }
    void* Symbol(const char* name) const;

    // A fresh call of the exported GetPluginFactory: the caller owns the reference it hands out.
    Steinberg::IPluginFactory* CallGetPluginFactory() const;
    // The factory this module keeps one reference to for its life.
    Steinberg::IPluginFactory* Factory() const { return mFactory; }
    // Gives up the module's reference (the factory may die), or hands it a new one to keep.
    void DropFactory();
    void AdoptFactory(Steinberg::IPluginFactory* factory) { mFactory = factory; }
    Steinberg::IPtr<Steinberg::IPluginFactory3> Factory3() const;

    // The one class's identifier as the factory reports it.
    const Steinberg::TUID& ClassId() const { return mClassId; }

private:
    void* mHandle = nullptr;
    Steinberg::IPluginFactory* mFactory = nullptr;
    Steinberg::TUID mClassId{};
};

// One plug-in instance seen through its interfaces; the interfaces share the one object.
struct Instance {
    Steinberg::IPtr<Steinberg::Vst::IComponent> component;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller;
    Steinberg::IPtr<Steinberg::Vst::IUnitInfo> units;

    explicit operator bool() const { return component; }
};

// What a ScopedInstance does to its instance when it goes: terminate, deactivating it first
// for kDeactivateAndTerminate.
enum class Teardown { kTerminate, kDeactivateAndTerminate };

// An instance that is torn down as a host lets it go, when the holder goes or is reset; an
// empty one does nothing. Moving hands the teardown over.
class ScopedInstance : public Instance {
public:
    ScopedInstance() = default;
    explicit ScopedInstance(Instance inst, Teardown teardown = Teardown::kTerminate)
        : Instance(inst), mTeardown(teardown) {}
    ScopedInstance(ScopedInstance&& other) noexcept
        : Instance(other.Take()), mTeardown(other.mTeardown) {}
    ScopedInstance& operator=(ScopedInstance&& other) noexcept;
    ScopedInstance(const ScopedInstance&) = delete;
    ScopedInstance& operator=(const ScopedInstance&) = delete;
    ~ScopedInstance() { Reset(); }

    // Tears the instance down now and lets go of it.
    void Reset();

private:
    // The interfaces, with this holder left empty so it tears nothing down.
    Instance Take();

    Teardown mTeardown = Teardown::kTerminate;
};

// Creates an instance (not initialised).
Instance CreateInstance(const Module& module);
// Creates an instance and initialises it with a host context of the test host.
Instance CreateInitializedInstance(const Module& module);

// A host application interface for initialize().
Steinberg::FUnknown* HostContext();

// queryInterface for a host object that is only I: it answers for I and FUnknown, with no
// reference counting.
template <class I>
Steinberg::tresult AnswerOnly(Steinberg::FUnknown* self, const Steinberg::TUID iid, void** obj) {
    if (Steinberg::FUnknownPrivate::iidEqual(iid, I::iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid)) {
        *obj = self;
        return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
}

template <class I> Steinberg::IPtr<I> Query(Steinberg::FUnknown* obj) {
    I* out = nullptr;
    if (!obj || obj->queryInterface(I::iid, reinterpret_cast<void**>(&out)) != Steinberg::kResultOk)
        return nullptr;
    return Steinberg::owned(out);
}

} // namespace testhost
