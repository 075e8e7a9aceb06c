/*
 * Loads the plug-in library, asks it for a factory and creates instances the tests drive through
 * their VST3 interfaces. Module holds the library handle and one factory reference, and the
 * instance functions create through that factory. Plug-in code runs from the loaded library, so
 * instances have to be released before their Module is destroyed. ScopedInstance passes its
 * interfaces on through Take, which leaves one holder responsible for the teardown.
 */
#include "TestHost.h"

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>

#include "pluginterfaces/vst/ivsthostapplication.h"

using namespace Steinberg;

namespace testhost {

std::string BundlePath() {
    return SORVEL_BUNDLE_DIR;
}

std::string ModulePath() {
    return BundlePath() + "/Contents/x86_64-linux/Sorvel.so";
}

Module::Module(const std::string& modulePath) {
    // RTLD_NOW resolves undefined functions here, so a missing one fails the load instead of a
    // later call.
    mHandle = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!mHandle)
        throw std::runtime_error(std::string("dlopen failed: ") + dlerror());
    using EntryFn = bool (*)(void*);
    auto entry = reinterpret_cast<EntryFn>(Symbol("ModuleEntry"));
    if (!entry || !entry(mHandle))
        throw std::runtime_error("ModuleEntry failed");
    mFactory = CallGetPluginFactory();
    if (!mFactory)
        throw std::runtime_error("GetPluginFactory returned null");
    PClassInfo info;
    if (mFactory->getClassInfo(0, &info) == kResultOk)
        std::memcpy(mClassId, info.cid, sizeof(TUID));
}

Module::~Module() {
    // The factory's code lives in the library, so its reference goes before ModuleExit and
    // dlclose.
    DropFactory();
    using ExitFn = bool (*)();
    if (auto exitFn = reinterpret_cast<ExitFn>(Symbol("ModuleExit")))
        exitFn();
    if (mHandle)
        dlclose(mHandle);
}

void Module::DropFactory() {
    if (mFactory)
        mFactory->release();
    // A null pointer makes a repeated call harmless, such as the destructor's after a test has
    // dropped the factory.
    mFactory = nullptr;
}

void* Module::Symbol(const char* name) const {
    return mHandle ? dlsym(mHandle, name) : nullptr;
}

IPluginFactory* Module::CallGetPluginFactory() const {
    using GetFactoryFn = IPluginFactory* (*)();
    auto fn = reinterpret_cast<GetFactoryFn>(Symbol("GetPluginFactory"));
    return fn ? fn() : nullptr;
}

IPtr<IPluginFactory3> Module::Factory3() const {
    return Query<IPluginFactory3>(mFactory);
}

ScopedInstance& ScopedInstance::operator=(ScopedInstance&& other) noexcept {
    if (this != &other) {
        // Reset comes first because it tears down the old instance by the old mTeardown.
        Reset();
        mTeardown = other.mTeardown;
        static_cast<Instance&>(*this) = other.Take();
    }
    return *this;
}

void ScopedInstance::Reset() {
    if (component) {
        if (mTeardown == Teardown::kDeactivateAndTerminate)
            component->setActive(false);
        component->terminate();
    }
    // The references go last, since the calls above still need the component.
    static_cast<Instance&>(*this) = Instance();
}

Instance ScopedInstance::Take() {
    // The copy takes its own references before this holder clears its set, so the object stays
    // alive throughout.
    Instance taken = *this;
    static_cast<Instance&>(*this) = Instance();
    return taken;
}

Instance CreateInstance(const Module& module) {
    Instance inst;
    Vst::IComponent* component = nullptr;
    if (module.Factory()->createInstance(module.ClassId(), Vst::IComponent::iid,
                                         reinterpret_cast<void**>(&component)) != kResultOk)
        return inst;
    // owned() adopts the reference createInstance handed out without adding another. An interface
    // the object does not offer leaves its pointer null below.
    inst.component = owned(component);
    inst.processor = Query<Vst::IAudioProcessor>(component);
    inst.controller = Query<Vst::IEditController>(component);
    inst.units = Query<Vst::IUnitInfo>(component);
    return inst;
}

Instance CreateInitializedInstance(const Module& module) {
    Instance inst = CreateInstance(module);
    if (inst)
        inst.component->initialize(HostContext());
    return inst;
}

namespace {

class TestHostApplication : public Vst::IHostApplication {
public:
    tresult PLUGIN_API getName(Vst::String128 name) override {
        const char* text = "Sorvel Test Host";
        size_t i = 0;
        // String128 has room for 128 characters, so stopping at 127 leaves one for the terminator.
        for (; text[i] && i < 127; ++i)
            name[i] = static_cast<Vst::TChar>(text[i]);
        name[i] = 0;
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override {
        *obj = nullptr;
        return kNotImplemented;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        return AnswerOnly<Vst::IHostApplication>(this, iid, obj);
    }
    // Lives for the whole test process.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

} // namespace

FUnknown* HostContext() {
    // Built on the first call and shared by every later one.
    static TestHostApplication host;
    return &host;
}

} // namespace testhost
