/*
 * Lets one object serve a host as component, audio processor and edit controller. The SDK
 * controller and IComponent both declare getState and setState, so each side gets a small base
 * class that closes its pair and forwards to a differently named virtual; an effect stores its two
 * kinds of state by overriding those four. On top of them sits the full effect class, which
 * declares the remaining interface methods and keeps its buses in four lists, split by media type
 * and direction. Derived effects describe their buses through the protected add methods, and the
 * bus queries work from the same lists.
 */
#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "public.sdk/source/vst/vstbus.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

namespace sorvel::vst {

// IEditController::getState/setState and IComponent::getState/setState share one C++
// signature, so a single override would answer both. Each side seals its pair here and hands
// it to a virtual of its own name.
class ControllerStateCalls : public Steinberg::Vst::EditControllerEx1 {
public:
    // Being final, this makes a getState in a derived effect a compile error instead of an
    // override that would silently answer for the component too.
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) final {
        return getControllerState(state);
    }
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) final {
        return setControllerState(state);
    }

protected:
    // The default tells the host that there is no controller state, so an effect without any need
    // not override the pair.
    virtual Steinberg::tresult getControllerState(Steinberg::IBStream*) {
        return Steinberg::kNotImplemented;
    }
    virtual Steinberg::tresult setControllerState(Steinberg::IBStream*) {
        return Steinberg::kNotImplemented;
    }
};

// Stays abstract: it settles only the two state calls and leaves the rest of IComponent, reference
// counting included, to the class that joins both sides.
class ComponentStateCalls : public Steinberg::Vst::IComponent {
public:
    // The interface pointer decides which pair runs. A call through IComponent lands here, while
    // the same call through IEditController on the same object lands in ControllerStateCalls.
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) final {
        return getProcessorState(state);
    }
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) final {
        return setProcessorState(state);
    }

protected:
    // Has the same default as the controller side, but the two are independent: overriding one
    // pair leaves the other answering kNotImplemented.
    virtual Steinberg::tresult getProcessorState(Steinberg::IBStream*) {
        return Steinberg::kNotImplemented;
    }
    virtual Steinberg::tresult setProcessorState(Steinberg::IBStream*) {
        return Steinberg::kNotImplemented;
    }
};

// One object that is component, audio processor and edit controller at once, with the bus
// lists behind the component's bus queries.
class SingleComponentEffect : public ControllerStateCalls,
                              public ComponentStateCalls,
                              public Steinberg::Vst::IAudioProcessor {
public:
    using TUID = Steinberg::TUID;
    using tresult = Steinberg::tresult;
    using int32 = Steinberg::int32;
    using uint32 = Steinberg::uint32;
    using TBool = Steinberg::TBool;
    using MediaType = Steinberg::Vst::MediaType;
    using BusDirection = Steinberg::Vst::BusDirection;
    using SpeakerArrangement = Steinberg::Vst::SpeakerArrangement;

    SingleComponentEffect();
    ~SingleComponentEffect() override;

    // IPluginBase
    tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    // IPluginBase is inherited through both the controller and the component, and this override,
    // like the one for initialize, answers calls through either. A host that treats the two as
    // separate objects can therefore reach the same body twice.
    tresult PLUGIN_API terminate() override;

    // IComponent
    tresult PLUGIN_API getControllerClassId(TUID classId) override;
    tresult PLUGIN_API setIoMode(Steinberg::Vst::IoMode mode) override;
    int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) override;
    tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index,
                                  Steinberg::Vst::BusInfo& bus) override;
    tresult PLUGIN_API getRoutingInfo(Steinberg::Vst::RoutingInfo& inInfo,
                                      Steinberg::Vst::RoutingInfo& outInfo) override;
    tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index,
                                   TBool state) override;
    tresult PLUGIN_API setActive(TBool state) override;

    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                          SpeakerArrangement* outputs, int32 numOuts) override;
    tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index,
                                         SpeakerArrangement& arr) override;
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 PLUGIN_API getLatencySamples() override;
    tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    tresult PLUGIN_API setProcessing(TBool state) override;
    tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    uint32 PLUGIN_API getTailSamples() override;

    // Names the SDK class as parent rather than ControllerStateCalls, which declares no class
    // identity of its own for isA to find.
    OBJ_METHODS(SingleComponentEffect, Steinberg::Vst::EditControllerEx1)
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    // The controller, IComponent and IAudioProcessor each bring their own FUnknown. Forwarding
    // addRef and release to the SDK base gives them one shared count, whichever pointer the caller
    // holds.
    REFCOUNT_METHODS(Steinberg::Vst::EditControllerEx1)

protected:
    // The defaults describe a main bus that starts active; a side chain has to pass kAux.
    Steinberg::Vst::AudioBus* addAudioInput(const Steinberg::Vst::TChar* name,
                                            SpeakerArrangement arr,
                                            Steinberg::Vst::BusType type = Steinberg::Vst::kMain,
                                            int32 flags = Steinberg::Vst::BusInfo::kDefaultActive);
    Steinberg::Vst::AudioBus* addAudioOutput(const Steinberg::Vst::TChar* name,
                                             SpeakerArrangement arr,
                                             Steinberg::Vst::BusType type = Steinberg::Vst::kMain,
                                             int32 flags = Steinberg::Vst::BusInfo::kDefaultActive);
    Steinberg::Vst::EventBus* addEventInput(const Steinberg::Vst::TChar* name, int32 channels = 16,
                                            Steinberg::Vst::BusType type = Steinberg::Vst::kMain,
                                            int32 flags = Steinberg::Vst::BusInfo::kDefaultActive);
    void removeAudioBusses();
    void removeEventBusses();
    void removeAllBusses();

    Steinberg::Vst::BusList* getBusList(MediaType type, BusDirection dir);

    // The braces zero the setup, so reading it before one has been stored gives a sample rate of 0
    // and not an indeterminate value.
    Steinberg::Vst::ProcessSetup processSetup{};
    // BusList has no default constructor, so the constructor must give each of the four lists its
    // media type and direction.
    Steinberg::Vst::BusList audioInputs;
    Steinberg::Vst::BusList audioOutputs;
    Steinberg::Vst::BusList eventInputs;
    Steinberg::Vst::BusList eventOutputs;

private:
    // The SDK base refuses a second initialize only when a context was stored.
    bool mInitialized = false;
};

} // namespace sorvel::vst
