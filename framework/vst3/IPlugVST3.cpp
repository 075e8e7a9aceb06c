/*
 * Connects the plug-in core in IPlugBase to a VST3 host as a single object that is both processor
 * and controller. initialize adds the buses and parameters and loads the first preset;
 * setupProcessing must then accept a sample size and block length before process renders anything
 * but silence. A process call applies the parameter changes, binds the host's buffers to the
 * channels piece by piece and then either renders or passes the input through. State is saved and
 * restored as one chunk followed by a bypass word. process and the state calls share mMutex, which
 * is not held during stream access.
 */
#include "framework/vst3/IPlugVST3.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstring>

#include "framework/graphics/IGraphics.h"
#include "framework/vst3/IPlugParameter.h"
#include "framework/vst3/IPlugVST3View.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/vstspeaker.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr ProgramListID kFactoryPresetsListId = 0x70727374; // 'prst'

// Arrangements for the channel counts that the channel configurations can name; 0 means none.
SpeakerArrangement ArrangementFor(int nChannels) {
    switch (nChannels) {
    case 1:
        return SpeakerArr::kMono;
    case 2:
        return SpeakerArr::kStereo;
    default:
        return SpeakerArr::kEmpty;
    }
}

// A speaker is one bit of the arrangement, so the number of set bits is the channel count: stereo,
// left and right, has two bits and gives 2.
int SpeakerCount(SpeakerArrangement arr) {
    return static_cast<int>(std::bitset<64>(arr).count());
}

// Lowest byte first whatever the machine's byte order, so a saved state can move between machines:
// 1 becomes the bytes 1, 0, 0, 0.
void WriteLE32(uint8_t* out, int32 v) {
    const auto u = static_cast<uint32>(v);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(u >> (8 * i));
}

int32 ReadLE32(const uint8_t* in) {
    // The bytes are widened to uint32 before the shift; as an int, a byte of 0x80 or more shifted
    // by 24 would not fit.
    uint32 u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32>(in[i]) << (8 * i);
    return static_cast<int32>(u);
}

} // namespace

IPlugVST3::IPlugVST3(int nParams, const char* channelIOStr, int nPresets, const char* effectName,
                     const char* productName, const char* mfrName, int vendorVersion, int uniqueID,
                     int mfrID, int latency, bool plugDoesMidi, bool plugDoesChunks,
                     bool plugIsInst)
    : IPlugBase(nParams, channelIOStr, nPresets, effectName, productName, mfrName, vendorVersion,
                uniqueID, mfrID, latency, plugDoesMidi, plugDoesChunks, plugIsInst, kAPIVST3) {
    LabelInputBus(0, "Main Input");
    LabelOutputBus(0, "Output");
    SetInputChannelConnections(0, NInChannels(), true);
    SetOutputChannelConnections(0, NOutChannels(), true);
    // Sized for all channels here, so that PackSkippingNulls can write into them during a block
    // without allocating.
    mInPtrs64.assign(static_cast<size_t>(NInChannels()), nullptr);
    mInPtrs32.assign(static_cast<size_t>(NInChannels()), nullptr);
    mOutPtrs64.assign(static_cast<size_t>(NOutChannels()), nullptr);
    mOutPtrs32.assign(static_cast<size_t>(NOutChannels()), nullptr);
}

IPlugVST3::~IPlugVST3() = default;

// The parameter index doubles as the host's ParamID, as AddHostParameters registers it. The host
// expects performEdit between the beginEdit and endEdit of the two methods below.
void IPlugVST3::InformHostOfParamChange(int idx, double normalizedValue) {
    performEdit(static_cast<ParamID>(idx), normalizedValue);
}

void IPlugVST3::BeginInformHostOfParamChange(int idx) {
    beginEdit(static_cast<ParamID>(idx));
}

void IPlugVST3::EndInformHostOfParamChange(int idx) {
    endEdit(static_cast<ParamID>(idx));
}

void IPlugVST3::PopupHostContextMenu(int idx, int x, int y) {
    // A host may keep views it has removed: the menu belongs to the one the editor is open in.
    const auto view = std::find_if(mViews.begin(), mViews.end(),
                                   [](const IPlugVST3View* v) { return v->ShowsOpenEditor(); });
    if (!componentHandler || view == mViews.end())
        return;
    // The interface is optional: with a host that lacks it, no menu appears.
    FUnknownPtr<IComponentHandler3> handler3(componentHandler);
    if (!handler3)
        return;
    ParamID id = static_cast<ParamID>(idx);
    IContextMenu* menu = handler3->createContextMenu(*view, &id);
    if (!menu)
        return;
    // createContextMenu hands over a reference, which is given back once popup has returned.
    menu->popup(static_cast<UCoord>(x), static_cast<UCoord>(y));
    menu->release();
}

tresult PLUGIN_API IPlugVST3::initialize(FUnknown* context) {
    const tresult result = SingleComponentEffect::initialize(context);
    // A refused call may come in the middle of playback: it must leave everything as it was.
    if (result != kResultOk)
        return result;

    IHostApplication* app = nullptr;
    if (context &&
        context->queryInterface(IHostApplication::iid, reinterpret_cast<void**>(&app)) ==
            kResultOk &&
        app) {
        // Zeroed, so that a host that fails to write its name leaves an empty one.
        String128 name{};
        char narrow[128];
        app->getName(name);
        sorvel::vst::NarrowText(name, narrow);
        SetHost(narrow, 0);
    }

    AddBuses();
    AddHostParameters();
    HandleHostKnown();
    LoadPreset(0);

    // Gives back the reference that queryInterface added.
    if (app)
        app->release();
    return result;
}

void IPlugVST3::AddBuses() {
    String128 name;
    // Side-chain channels are left out of the main bus. Without main input channels, or with more
    // than two, the arrangement is empty and no input bus is added; the output bus is added in
    // either case.
    const SpeakerArrangement inArr = ArrangementFor(NInChannels() - NSideChainChannels());
    if (inArr != SpeakerArr::kEmpty) {
        sorvel::vst::WidenText(GetInputBusLabel(0), name);
        addAudioInput(name, inArr);
    }
    sorvel::vst::WidenText(GetOutputBusLabel(0), name);
    addAudioOutput(name, ArrangementFor(NOutChannels()));
}

void IPlugVST3::AddHostParameters() {
    if (NPresets() >= 1) {
        parameters.addParameter(STR16("Preset"), nullptr, NPresets(), 0.0,
                                ParameterInfo::kIsProgramChange, kPresetParamId, kRootUnitId);
    }
    if (!IsInstrument()) {
        auto* bypass = new StringListParameter(
            STR16("Bypass"), kBypassParamId, nullptr,
            ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsBypass,
            kRootUnitId);
        bypass->appendString(STR16("off"));
        bypass->appendString(STR16("on"));
        // The container takes over the reference from new, so nothing is released here; the same
        // holds for the IPlugParameter objects below.
        parameters.addParameter(bypass);
    }
    for (int i = 0; i < NParams(); ++i) {
        IParam* p = GetParam(i);
        UnitID unit = kRootUnitId;
        const std::string group = p->GetGroupForHost();
        if (!group.empty()) {
            // Units are numbered in the order in which their groups first appear: parameters in
            // groups A, B, A get units 1, 2, 1. Number 0 is the root, which also takes the
            // parameters without a group.
            auto it = std::find(mUnitNames.begin(), mUnitNames.end(), group);
            if (it == mUnitNames.end())
                it = mUnitNames.insert(mUnitNames.end(), group);
            unit = static_cast<UnitID>(it - mUnitNames.begin()) + 1;
        }
        parameters.addParameter(new IPlugParameter(p, static_cast<ParamID>(i), unit));
    }
}

tresult PLUGIN_API IPlugVST3::terminate() {
    mViews.clear();
    return SingleComponentEffect::terminate();
}

tresult PLUGIN_API IPlugVST3::setActive(TBool state) {
    HandleActivation(state != 0);
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                 SpeakerArrangement* outputs, int32 numOuts) {
    if ((numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
        return kInvalidArgument;

    // The channels fall back to their scratch arrays, so no buffer pointer of the old arrangement
    // stays bound; ConnectAndBind connects those that the next block delivers.
    SetInputChannelConnections(0, NInChannels(), false);
    SetOutputChannelConnections(0, NOutChannels(), false);

    const int nIn = numIns > 0 ? SpeakerCount(inputs[0]) : 0;
    const int nOut = numOuts > 0 ? SpeakerCount(outputs[0]) : 0;
    if (!LegalIO(nIn, nOut))
        return kResultFalse;

    // Replaces the first bus of a list when its channel count differs. AddBuses adds at most one
    // bus to a list, so the erase followed by the append puts the new bus back at index 0, where
    // ConnectAndBind looks for it.
    auto replaceMain = [](BusList& list, int nChannels, const TChar* name) {
        if (list.empty())
            return;
        auto* bus = FCast<AudioBus>(list.front().get());
        if (!bus || SpeakerArr::getChannelCount(bus->getArrangement()) == nChannels)
            return;
        // Hosts need not activate a bus again after new arrangements.
        const bool active = bus->isActive();
        list.erase(list.begin());
        auto* replacement =
            new AudioBus(name, kMain, BusInfo::kDefaultActive, ArrangementFor(nChannels));
        replacement->setActive(active);
        list.emplace_back(owned(replacement));
    };
    replaceMain(audioInputs, nIn, STR16("Input"));
    replaceMain(audioOutputs, nOut, STR16("Output"));

    return numIns == 1 ? kResultTrue : kResultFalse;
}

// 32-bit blocks are accepted too, although the core computes in doubles: ProcessAudioBlock32
// converts them on the way in and out.
tresult PLUGIN_API IPlugVST3::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultOk
                                                                              : kResultFalse;
}

uint32 PLUGIN_API IPlugVST3::getLatencySamples() {
    return static_cast<uint32>(GetLatency());
}

// Hosts call this only while the component is inactive, so nothing here races a block.
tresult PLUGIN_API IPlugVST3::setupProcessing(ProcessSetup& setup) {
    // The cast turns a negative size into a large number, so one comparison admits only kSample32
    // (0) and kSample64 (1).
    if (static_cast<uint32>(setup.symbolicSampleSize) > 1 || setup.maxSamplesPerBlock < 1)
        return kResultFalse;
    // The bypass is the user's setting, shown by the host: a new sample rate or block size
    // keeps it.
    SetSampleRate(setup.sampleRate);
    // Resizes the scratch arrays to the block length, which process later uses as its longest
    // piece.
    SetBlockSize(setup.maxSamplesPerBlock);
    ResetProcessing();
    processSetup = setup;
    // Set last: the release store pairs with the acquire load in process, which therefore sees the
    // finished set-up once it sees the flag.
    mSetupAccepted.store(true, std::memory_order_release);
    return kResultOk;
}

// Runs with mMutex held by process. Only the last point of a queue counts, and it is applied
// before the block is rendered: of two points at frames 0 and 300, the second is used from the
// start and the first is dropped.
void IPlugVST3::ApplyParameterChanges(IParameterChanges* changes) {
    if (!changes)
        return;
    const int32 nQueues = changes->getParameterCount();
    for (int32 q = 0; q < nQueues; ++q) {
        IParamValueQueue* queue = changes->getParameterData(q);
        if (!queue)
            continue;
        const int32 nPoints = queue->getPointCount();
        if (nPoints <= 0)
            continue;
        int32 offset = 0;
        ParamValue v = 0.0;
        if (queue->getPoint(nPoints - 1, offset, v) != kResultOk)
            continue;
        // A NaN would reach the smoother and stay there for the instance's life.
        if (std::isnan(v))
            continue;
        v = std::clamp(v, 0.0, 1.0);
        // The bypass and preset ids are tested first; of the rest, those below NParams() are
        // parameter indices and others are ignored.
        const ParamID id = queue->getParameterId();
        if (id == kBypassParamId) {
            SetBypassed(v > 0.5);
        } else if (id == kPresetParamId) {
            LoadPreset(static_cast<int>(v * NPresets()));
        } else if (id < static_cast<ParamID>(NParams())) {
            const int idx = static_cast<int>(id);
            GetParam(idx)->SetFromNormalized(v);
            if (IGraphics* gui = GetGUI())
                gui->PushParamValue(idx, true, v);
            ApplyParameterChange(idx);
        }
    }
}

// process calls this before a set-up has been accepted, so the sample size comes from the block
// itself and not from processSetup.
void IPlugVST3::SilenceOutputs(ProcessData& data) {
    if (!data.outputs || data.numSamples <= 0)
        return;
    const auto n = static_cast<size_t>(data.numSamples);
    for (int32 b = 0; b < data.numOutputs; ++b) {
        AudioBusBuffers& bus = data.outputs[b];
        // channelBuffers32 and channelBuffers64 share a union in AudioBusBuffers, so this test
        // covers both sample sizes.
        if (!bus.channelBuffers32)
            continue;
        for (int32 c = 0; c < bus.numChannels; ++c) {
            if (data.symbolicSampleSize == kSample64 && bus.channelBuffers64[c])
                std::fill(bus.channelBuffers64[c], bus.channelBuffers64[c] + n, 0.0);
            else if (data.symbolicSampleSize == kSample32 && bus.channelBuffers32[c])
                std::fill(bus.channelBuffers32[c], bus.channelBuffers32[c] + n, 0.0f);
        }
    }
}

namespace {

// The plug-in's bus exists and the host left it active.
bool IsActiveBus(const BusList& list, size_t index) {
    return index < list.size() && list[index]->isActive();
}

// Out of line: a usual block never needs it, and inlined it would cost every block.
template <class Sample, class Disconnect>
[[gnu::noinline]] Sample** PackSkippingNulls(Sample** bufs, int n, int offset,
                                             std::vector<Sample*>& packed, Disconnect disconnect) {
    // i counts the channels, j the buffers kept: with buffers A, null, C and offset 64, packed
    // becomes A + 64, C + 64 and channel 1 is disconnected. Bind then gives the second entry to
    // channel 2, as it takes a buffer only for a connected channel.
    int j = 0;
    for (int i = 0; i < n; ++i) {
        if (Sample* buf = bufs[i])
            packed[static_cast<size_t>(j++)] = buf + offset;
        else
            disconnect(i);
    }
    return packed.data();
}

// The host's buffers of channels [0, n) of a bus as the binding takes them: one for each
// connected channel, in channel order, from frame offset on. A channel whose buffer is null is
// disconnected and skipped, its pointer never offset. Usually that is the host's own array.
template <class Sample, class Disconnect>
Sample** PackBuffers(Sample** bufs, int n, int offset, std::vector<Sample*>& packed,
                     Disconnect disconnect) {
    // At offset 0 and without nulls the host's array already has the wanted form; a later piece
    // needs a copy, because its pointers have moved on.
    if (offset == 0 && std::find(bufs, bufs + n, nullptr) == bufs + n)
        return bufs;
    return PackSkippingNulls(bufs, n, offset, packed, disconnect);
}

} // namespace

// Connects the channels the block delivers and binds its buffers from frame offset on. A side
// the block does not carry, or that the host deactivated, is disconnected, so no pointer of an
// earlier block survives.
void IPlugVST3::ConnectAndBind(ProcessData& data, bool singlePrecision, int offset, int nFrames) {
    const int nInCh = NInChannels();
    const bool hasInput = data.numInputs > 0 && data.inputs && data.inputs[0].channelBuffers32 &&
                          IsActiveBus(audioInputs, 0);
    // With one channel delivered to a plug-in of two inputs, nIn is 1 and channel 1 is
    // disconnected below; channels beyond the plug-in's own are ignored.
    const int nIn =
        hasInput ? std::clamp(static_cast<int>(data.inputs[0].numChannels), 0, nInCh) : 0;
    if (nIn > 0) {
        // Connecting comes before PackBuffers, whose disconnect calls clear the flag again for
        // null buffers; Bind reads the flags after that.
        SetInputChannelConnections(0, nIn, true);
        auto disconnect = [this](int ch) { SetInputChannelConnections(ch, 1, false); };
        if (singlePrecision) {
            BindInputBuffers(
                PackBuffers(data.inputs[0].channelBuffers32, nIn, offset, mInPtrs32, disconnect), 0,
                nIn, nFrames);
        } else {
            BindInputBuffers(
                PackBuffers(data.inputs[0].channelBuffers64, nIn, offset, mInPtrs64, disconnect), 0,
                nIn, nFrames);
        }
    }
    if (nIn < nInCh)
        SetInputChannelConnections(nIn, nInCh - nIn, false);

    const int nOutCh = NOutChannels();
    const int32 nBuses = data.outputs ? data.numOutputs : 0;
    // The plug-in channel at which the current bus begins: a stereo bus followed by a mono one
    // covers channels 0 and 1, then 2. Channels left over after the last bus are disconnected.
    int first = 0;
    for (int32 b = 0; b < nBuses && first < nOutCh; ++b) {
        const AudioBusBuffers& bus = data.outputs[b];
        const int n = std::clamp(static_cast<int>(bus.numChannels), 0, nOutCh - first);
        const bool active =
            bus.channelBuffers32 && IsActiveBus(audioOutputs, static_cast<size_t>(b));
        SetOutputChannelConnections(first, n, active);
        auto disconnect = [this, first](int ch) {
            SetOutputChannelConnections(first + ch, 1, false);
        };
        if (active && singlePrecision) {
            // The same packing array can serve one bus after another, since Bind copies the
            // pointers out before the next bus is packed.
            BindOutputBuffers(PackBuffers(bus.channelBuffers32, n, offset, mOutPtrs32, disconnect),
                              first, n, nFrames);
        } else if (active) {
            BindOutputBuffers(PackBuffers(bus.channelBuffers64, n, offset, mOutPtrs64, disconnect),
                              first, n, nFrames);
        }
        first += n;
    }
    if (first < nOutCh)
        SetOutputChannelConnections(first, nOutCh - first, false);
}

tresult PLUGIN_API IPlugVST3::process(ProcessData& data) {
    // Held for the whole block, so that a state restore cannot change the parameters in the middle
    // of it.
    WDL_MutexLock lock(mMutex);

    if (!mSetupAccepted.load(std::memory_order_acquire)) {
        SilenceOutputs(data);
        return kResultOk;
    }

    // The host's context is valid only during this call, hence the copy. A block without one keeps
    // the previous context.
    if (data.processContext)
        mProcessContext = *data.processContext;

    // Applied once, before the first piece, and also in a block of zero frames, which a host may
    // send just to deliver parameter changes.
    ApplyParameterChanges(data.inputParameterChanges);

    const int32 sampleSize = processSetup.symbolicSampleSize;
    if (sampleSize != kSample32 && sampleSize != kSample64)
        return kResultOk;
    const bool single = sampleSize == kSample32;

    // The scratch arrays hold one set-up's maximum; a longer block goes through in pieces,
    // which gives the same samples since only the smoother carries over between frames.
    const int nFrames = std::max(static_cast<int>(data.numSamples), 0);
    // At least 1, so that done grows while frames remain and the loop ends.
    const int maxPiece = std::max(GetBlockSize(), 1);
    int done = 0;
    // A block of 1000 frames with a block size of 512 goes through as 512 frames from offset 0 and
    // 488 from offset 512. With no frames the body runs once with n = 0.
    do {
        const int n = std::min(nFrames - done, maxPiece);
        ConnectAndBind(data, single, done, n);
        if (GetIsBypassed())
            PassInputsThrough(n, single);
        else
            RenderBlock(n, single);
        done += n;
    } while (done < nFrames);

    return kResultOk;
}

// The SDK's container indexes with a checked access that throws, and an exception must not
// reach the host.
tresult PLUGIN_API IPlugVST3::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
    if (paramIndex < 0 || paramIndex >= parameters.getParameterCount())
        return kResultFalse;
    return SingleComponentEffect::getParameterInfo(paramIndex, info);
}

// The bypass is read from the plug-in's own flag and a parameter from its IParam; the values kept
// in the SDK's container are not consulted. Any other id reads as 0.
ParamValue PLUGIN_API IPlugVST3::getParamNormalized(ParamID id) {
    if (id == kBypassParamId)
        return GetIsBypassed() ? 1.0 : 0.0;
    if (id < static_cast<ParamID>(NParams()))
        return GetParam(static_cast<int>(id))->GetNormalizedValue();
    return 0.0;
}

tresult PLUGIN_API IPlugVST3::setParamNormalized(ParamID id, ParamValue value) {
    // std::clamp would let a NaN through, as its comparisons with one are false.
    if (std::isnan(value))
        return kInvalidArgument;
    if (id >= static_cast<ParamID>(NParams()))
        return kResultFalse;
    GetParam(static_cast<int>(id))->SetFromNormalized(std::clamp(value, 0.0, 1.0));
    return kResultOk;
}

// An id that is not a parameter index gets its value back unchanged.
ParamValue PLUGIN_API IPlugVST3::plainParamToNormalized(ParamID id, ParamValue plain) {
    if (id < static_cast<ParamID>(NParams()))
        return GetParam(static_cast<int>(id))->ToNormalized(plain);
    return plain;
}

tresult PLUGIN_API IPlugVST3::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                    String128 string) {
    if (!string)
        return kInvalidArgument;
    if (id >= static_cast<ParamID>(NParams()))
        return kResultFalse;
    // 128 characters match String128: WidenText writes at most 127 and the terminator.
    char text[128];
    GetParam(static_cast<int>(id))->GetDisplayText(valueNormalized, true, text, sizeof text, true);
    sorvel::vst::WidenText(text, string);
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::getParamValueByString(ParamID id, TChar* string,
                                                    ParamValue& valueNormalized) {
    // A null text is refused here, because NarrowText would turn it into an empty one and
    // IPlugParameter::fromString would then take it for the number 0.
    if (!string)
        return kInvalidArgument;
    return SingleComponentEffect::getParamValueByString(id, string, valueNormalized);
}

IPlugView* PLUGIN_API IPlugVST3::createView(FIDString name) {
    if (!name || std::strcmp(name, ViewType::kEditor) != 0)
        return nullptr;
    // The caller receives the view's first reference. The list lets PopupHostContextMenu find the
    // view that shows the editor.
    auto* view = new IPlugVST3View(this);
    AddView(view);
    return view;
}

void IPlugVST3::AddView(IPlugVST3View* view) {
    mViews.push_back(view);
}

void IPlugVST3::RemoveView(IPlugVST3View* view) {
    // A view that is not in the list, as after terminate has cleared it, changes nothing.
    mViews.erase(std::remove(mViews.begin(), mViews.end(), view), mViews.end());
}

// Controller and processor state are the same bytes, so either can be restored from the other.
tresult IPlugVST3::getControllerState(IBStream* stream) {
    return WriteState(stream);
}

tresult IPlugVST3::getProcessorState(IBStream* stream) {
    return WriteState(stream);
}

// Hosts that fill their parameter view from the component's state re-read the values only
// when asked to. Sent after the mutex is released, since the host may call back at once.
tresult IPlugVST3::setControllerState(IBStream* stream) {
    const tresult result = ReadState(stream);
    if (result == kResultOk && componentHandler)
        componentHandler->restartComponent(kParamValuesChanged);
    return result;
}

tresult IPlugVST3::setProcessorState(IBStream* stream) {
    return ReadState(stream);
}

// No call into the host under the mutex: its stream may wait for its audio thread, and that
// thread for the mutex. A save takes a snapshot first and writes it after.
tresult IPlugVST3::WriteState(IBStream* stream) {
    if (!stream)
        return kInvalidArgument;
    StateChunk chunk;
    uint8_t word[4];
    {
        WDL_MutexLock lock(mMutex);
        if (!WriteStateChunk(&chunk))
            return kResultFalse;
        // Taken under the same lock as the chunk, so that both belong to the same moment.
        WriteLE32(word, GetIsBypassed() ? 1 : 0);
    }
    if (stream->write(chunk.GetBytes(), chunk.Size(), nullptr) != kResultOk)
        return kResultFalse;
    if (stream->write(word, 4, nullptr) != kResultOk)
        return kResultFalse;
    return kResultOk;
}

// A restore reads its bytes without the mutex, then applies them under it.
tresult IPlugVST3::ReadState(IBStream* stream) {
    if (!stream)
        return kInvalidArgument;
    StateChunk chunk;
    {
        WDL_MutexLock lock(mMutex);
        // Filled here only for its size: the stored chunk has to supply as many bytes as the
        // current settings take. The read below overwrites the contents.
        WriteStateChunk(&chunk);
    }
    const int size = chunk.Size();
    if (size <= 0)
        return kResultFalse;

    int32 nRead = 0;
    // A short read is refused before any setting has changed.
    if (stream->read(chunk.GetBytes(), size, &nRead) != kResultOk || nRead < size)
        return kResultFalse;
    // A corrupt block must not replace good settings: NaN survives the range limit.
    for (int pos = 0; pos + 8 <= size; pos += 8) {
        // A chunk of 24 bytes is checked at positions 0, 8 and 16; a remainder of fewer than 8
        // bytes is not looked at.
        double v = 0.0;
        chunk.GetDouble(&v, pos);
        if (std::isnan(v))
            return kResultFalse;
    }
    uint8_t word[4] = {0, 0, 0, 0};
    const bool haveWord = stream->read(word, 4, nullptr) == kResultOk;

    WDL_MutexLock lock(mMutex);
    ReadStateChunk(&chunk, 0);
    // The parameters stand without the bypass word; the flag and the editor wait for a whole
    // state.
    if (!haveWord)
        return kResultFalse;
    SetBypassed(ReadLE32(word) != 0);
    PushAllParamsToEditor();
    return kResultOk;
}

int32 PLUGIN_API IPlugVST3::getUnitCount() {
    // The root unit is not in mUnitNames, hence the extra one.
    return static_cast<int32>(mUnitNames.size()) + 1;
}

tresult PLUGIN_API IPlugVST3::getUnitInfo(int32 unitIndex, UnitInfo& info) {
    if (unitIndex == 0) {
        info.id = kRootUnitId;
        info.parentUnitId = kNoParentUnitId;
        sorvel::vst::WidenText("Root Unit", info.name);
        info.programListId = kNoProgramListId;
        return kResultOk;
    }
    if (unitIndex >= 1 && unitIndex <= static_cast<int32>(mUnitNames.size())) {
        // Index and id are the same number, because AddHostParameters counts its units from 1 in
        // list order. The name sits one place lower: unit 2 is mUnitNames[1].
        info.id = unitIndex;
        info.parentUnitId = kRootUnitId;
        sorvel::vst::WidenText(mUnitNames[static_cast<size_t>(unitIndex - 1)].c_str(), info.name);
        info.programListId = kNoProgramListId;
        return kResultOk;
    }
    return kResultFalse;
}

int32 PLUGIN_API IPlugVST3::getProgramListCount() {
    return 0;
}

tresult PLUGIN_API IPlugVST3::getProgramListInfo(int32 listIndex, ProgramListInfo& info) {
    if (listIndex != 0)
        return kResultFalse;
    info.id = kFactoryPresetsListId;
    sorvel::vst::WidenText("Factory Presets", info.name);
    info.programCount = NPresets();
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::getProgramName(ProgramListID listId, int32 programIndex,
                                             String128 name) {
    if (!name)
        return kInvalidArgument;
    if (listId != kFactoryPresetsListId)
        return kResultFalse;
    // A null preset name comes out as an empty text.
    sorvel::vst::WidenText(GetPresetName(programIndex), name);
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::getProgramInfo(ProgramListID, int32, Vst::CString, String128) {
    return kNotImplemented;
}

tresult PLUGIN_API IPlugVST3::hasProgramPitchNames(ProgramListID, int32) {
    return kNotImplemented;
}

tresult PLUGIN_API IPlugVST3::getProgramPitchName(ProgramListID, int32, int16, String128) {
    return kNotImplemented;
}

// No unit selection is kept: selectUnit declines, and the root is the constant answer.
UnitID PLUGIN_API IPlugVST3::getSelectedUnit() {
    return kRootUnitId;
}

tresult PLUGIN_API IPlugVST3::selectUnit(UnitID) {
    return kNotImplemented;
}

tresult PLUGIN_API IPlugVST3::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&) {
    return kNotImplemented;
}

tresult PLUGIN_API IPlugVST3::setUnitProgramData(int32, int32, IBStream*) {
    return kNotImplemented;
}

tresult PLUGIN_API IPlugVST3::queryInterface(const TUID iid, void** obj) {
    return SingleComponentEffect::queryInterface(iid, obj);
}
