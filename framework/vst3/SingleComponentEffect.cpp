/*
 * Supplies default component and processor behaviour on top of EditControllerEx1, so that one
 * object can serve as both halves of a VST3 plug-in. Buses sit in four lists, split by media type
 * and direction; the add methods append to them, and the host's bus queries reach them through
 * getBusList(). terminate() empties the lists, so buses must be added again after a later
 * initialize(). Rendering is left to a derived class, as process() here reports kNotImplemented.
 */
#include "framework/vst3/SingleComponentEffect.h"

namespace sorvel::vst {

using namespace Steinberg;
using namespace Steinberg::Vst;

SingleComponentEffect::SingleComponentEffect()
    : audioInputs(kAudio, kInput), audioOutputs(kAudio, kOutput), eventInputs(kEvent, kInput),
      eventOutputs(kEvent, kOutput) {}

SingleComponentEffect::~SingleComponentEffect() = default;

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context) {
    // Component and controller are the same object, so a host may initialize it once for each
    // role. The second call stops here, before the base is set up twice.
    if (mInitialized)
        return kResultFalse;
    const tresult result = EditControllerEx1::initialize(context);
    // Set only on success, so a failed call can be retried.
    mInitialized = result == kResultOk;
    return result;
}

tresult PLUGIN_API SingleComponentEffect::terminate() {
    mInitialized = false;
    // Drops the lists' references to the buses; pointers kept from the add methods must not be
    // used afterwards.
    removeAllBusses();
    return EditControllerEx1::terminate();
}

// There is no separate controller class: the component is its own controller.
tresult PLUGIN_API SingleComponentEffect::getControllerClassId(TUID) {
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::setIoMode(IoMode) {
    return kNotImplemented;
}

// Any direction other than kInput selects the output list. An unknown media type gives null, which
// callers must check; the lists stay owned by this object.
BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection dir) {
    if (type == kAudio)
        return dir == kInput ? &audioInputs : &audioOutputs;
    if (type == kEvent)
        return dir == kInput ? &eventInputs : &eventOutputs;
    return nullptr;
}

int32 PLUGIN_API SingleComponentEffect::getBusCount(MediaType type, BusDirection dir) {
    BusList* list = getBusList(type, dir);
    return list ? static_cast<int32>(list->size()) : 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index,
                                                     BusInfo& info) {
    BusList* list = getBusList(type, dir);
    // The size is cast to a signed type so that a negative index compares correctly. With two
    // buses, 0 and 1 pass, while -1 and 2 are refused.
    if (!list || index < 0 || index >= static_cast<int32>(list->size()))
        return kInvalidArgument;
    Bus* bus = list->at(static_cast<size_t>(index));
    // The bus fills in its name, type, flags and channel count but not which list it is in, so
    // these two fields come from the request.
    info.mediaType = type;
    info.direction = dir;
    return bus->getInfo(info) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getRoutingInfo(RoutingInfo&, RoutingInfo&) {
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index,
                                                      TBool state) {
    BusList* list = getBusList(type, dir);
    if (!list || index < 0 || index >= static_cast<int32>(list->size()))
        return kInvalidArgument;
    list->at(static_cast<size_t>(index))->setActive(state);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::setActive(TBool) {
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setBusArrangements(SpeakerArrangement*, int32,
                                                             SpeakerArrangement*, int32) {
    // Refusing leaves each bus with the arrangement it was added with; a derived class overrides
    // this to negotiate layouts.
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index,
                                                            SpeakerArrangement& arr) {
    BusList* list = getBusList(kAudio, dir);
    if (!list || index < 0 || index >= static_cast<int32>(list->size()))
        return kInvalidArgument;
    // The list stores plain Bus pointers, so FCast checks the run-time class and yields null for
    // anything but an AudioBus.
    auto* bus = FCast<AudioBus>(list->at(static_cast<size_t>(index)).get());
    if (!bus)
        return kResultFalse;
    arr = bus->getArrangement();
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API SingleComponentEffect::getLatencySamples() {
    return 0;
}

tresult PLUGIN_API SingleComponentEffect::setupProcessing(ProcessSetup& setup) {
    // Copied whole, so the sample rate and maximum block size remain readable after the host's
    // struct is gone.
    processSetup = setup;
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setProcessing(TBool) {
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::process(ProcessData&) {
    return kNotImplemented;
}

uint32 PLUGIN_API SingleComponentEffect::getTailSamples() {
    // Tells the host that output ends with the input; an effect that rings on must override this.
    return kNoTail;
}

tresult PLUGIN_API SingleComponentEffect::queryInterface(const TUID iid, void** obj) {
    // The macro takes a reference and returns on a match. Other IDs, FUnknown included, fall
    // through to the controller base, so the object keeps one identity pointer.
    QUERY_INTERFACE(iid, obj, IComponent::iid, IComponent)
    QUERY_INTERFACE(iid, obj, IAudioProcessor::iid, IAudioProcessor)
    return EditControllerEx1::queryInterface(iid, obj);
}

AudioBus* SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arr,
                                               BusType type, int32 flags) {
    auto* bus = new AudioBus(name, type, flags, arr);
    // A new bus starts with one reference, which owned() adopts without adding another. The list
    // then holds it, and the returned pointer is only borrowed.
    audioInputs.emplace_back(owned(bus));
    return bus;
}

AudioBus* SingleComponentEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr,
                                                BusType type, int32 flags) {
    auto* bus = new AudioBus(name, type, flags, arr);
    audioOutputs.emplace_back(owned(bus));
    return bus;
}

EventBus* SingleComponentEffect::addEventInput(const TChar* name, int32 channels, BusType type,
                                               int32 flags) {
    // The channel count goes last in the constructor, unlike in this method's own parameters.
    auto* bus = new EventBus(name, type, flags, channels);
    eventInputs.emplace_back(owned(bus));
    return bus;
}

void SingleComponentEffect::removeAudioBusses() {
    audioInputs.clear();
    audioOutputs.clear();
}

void SingleComponentEffect::removeEventBusses() {
    eventInputs.clear();
    eventOutputs.clear();
}

void SingleComponentEffect::removeAllBusses() {
    removeAudioBusses();
    removeEventBusses();
}

} // namespace sorvel::vst
