/*
 * Builds the blocks a host hands to a plug-in's process call and brings instances into the state
 * where that call is allowed. A block owns its samples in both widths, and Data() turns it, with
 * the faults chosen for it, into a ProcessData whose pointers lead back into the block, so the
 * block must outlive their use. Parameter changes travel in the same structure, as queues of
 * points filled beforehand. The start functions set up processing, activate the main buses and
 * only then activate the component.
 */
#include "ProcessHelpers.h"

#include <algorithm>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace testhost {

// Points stay in the order they were added and offsets are not checked, so ascending order is up
// to the caller. Returning the queue lets calls be chained.
ParamQueue& ParamQueue::Point(int32 offset, double value) {
    mPoints.push_back({offset, value});
    return *this;
}

int32 PLUGIN_API ParamQueue::getPointCount() {
    return static_cast<int32>(mPoints.size());
}

tresult PLUGIN_API ParamQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) {
    // With mFailReads set, each read fails while getPointCount still reports the points. A refused
    // read leaves both outputs untouched.
    if (mFailReads || index < 0 || index >= getPointCount())
        return kResultFalse;
    sampleOffset = mPoints[static_cast<size_t>(index)].offset;
    value = mPoints[static_cast<size_t>(index)].value;
    return kResultOk;
}

tresult PLUGIN_API ParamQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index) {
    // Taken before the append, the count is the new point's position: with two points present,
    // index becomes 2.
    index = getPointCount();
    Point(sampleOffset, value);
    return kResultOk;
}

tresult PLUGIN_API ParamQueue::queryInterface(const TUID iid, void** obj) {
    return AnswerOnly<IParamValueQueue>(this, iid, obj);
}

ParamQueue& ParamChanges::Add(ParamID id) {
    // Each queue is a separate heap object, so references returned earlier stay valid when mQueues
    // grows. Adding an id twice makes two queues.
    mQueues.push_back(std::make_unique<ParamQueue>(id));
    return *mQueues.back();
}

ParamQueue& ParamChanges::Add(ParamID id, std::initializer_list<double> values) {
    ParamQueue& q = Add(id);
    int32 offset = 0;
    // Values land on consecutive samples from 0: {0.25, 0.75} puts 0.25 at offset 0 and 0.75 at
    // offset 1.
    for (double v : values)
        q.Point(offset++, v);
    return q;
}

int32 PLUGIN_API ParamChanges::getParameterCount() {
    return static_cast<int32>(mQueues.size());
}

IParamValueQueue* PLUGIN_API ParamChanges::getParameterData(int32 index) {
    if (index < 0 || index >= getParameterCount())
        return nullptr;
    return mQueues[static_cast<size_t>(index)].get();
}

IParamValueQueue* PLUGIN_API ParamChanges::addParameterData(const ParamID&, int32& index) {
    // The list cannot be extended through the interface: the caller gets no queue and an index of
    // -1.
    index = -1;
    return nullptr;
}

tresult PLUGIN_API ParamChanges::queryInterface(const TUID iid, void** obj) {
    return AnswerOnly<IParameterChanges>(this, iid, obj);
}

AudioBlock::AudioBlock(int32 sampleSize, int nFrames, int inChannels, int outChannels)
    : mSampleSize(sampleSize), mFrames(nFrames), mNumSamples(nFrames) {
    // A block of zero frames still gets one sample of storage per channel, so its channel pointers
    // are not null. mFrames stays 0, so the fill functions write nothing.
    const auto frames = static_cast<size_t>(std::max(nFrames, 1));
    mIn64.assign(static_cast<size_t>(inChannels), std::vector<double>(frames, 0.0));
    mOut64.assign(static_cast<size_t>(outChannels), std::vector<double>(frames, 0.0));
    mIn32.assign(static_cast<size_t>(inChannels), std::vector<float>(frames, 0.0f));
    mOut32.assign(static_cast<size_t>(outChannels), std::vector<float>(frames, 0.0f));
    mInPtr64.resize(static_cast<size_t>(inChannels));
    mOutPtr64.resize(static_cast<size_t>(outChannels));
    mInPtr32.resize(static_cast<size_t>(inChannels));
    mOutPtr32.resize(static_cast<size_t>(outChannels));
}

double AudioBlock::In(int ch, int i) const {
    const auto c = static_cast<size_t>(ch), s = static_cast<size_t>(i);
    return mSampleSize == kSample64 ? mIn64[c][s] : static_cast<double>(mIn32[c][s]);
}

double AudioBlock::Out(int ch, int i) const {
    const auto c = static_cast<size_t>(ch), s = static_cast<size_t>(i);
    // In place, the plug-in's output overwrites the input storage, so the result is read from
    // there.
    if (mInPlace)
        return In(ch, i);
    return mSampleSize == kSample64 ? mOut64[c][s] : static_cast<double>(mOut32[c][s]);
}

void AudioBlock::SetIn(int ch, int i, double v) {
    const auto c = static_cast<size_t>(ch), s = static_cast<size_t>(i);
    if (mSampleSize == kSample64)
        mIn64[c][s] = v;
    else
        mIn32[c][s] = static_cast<float>(v);
}

void AudioBlock::SetOut(int ch, int i, double v) {
    const auto c = static_cast<size_t>(ch), s = static_cast<size_t>(i);
    if (mSampleSize == kSample64)
        mOut64[c][s] = v;
    else
        mOut32[c][s] = static_cast<float>(v);
}

void AudioBlock::FillIn(const std::function<double(int, int)>& f) {
    // Covers the frames the block was built with, even when mNumSamples is smaller.
    for (int c = 0; c < InChannels(); ++c)
        for (int i = 0; i < mFrames; ++i)
            SetIn(c, i, f(c, i));
}

void AudioBlock::FillIn(double v) {
    FillIn([v](int, int) { return v; });
}

void AudioBlock::FillOut(double v) {
    for (int c = 0; c < OutChannels(); ++c)
        for (int i = 0; i < mFrames; ++i)
            SetOut(c, i, v);
}

void AudioBlock::MakeInPlace() {
    mInPlace = true;
}

namespace {

// A bus over these channels, without a channel array when the block is to carry that fault.
AudioBusBuffers Bus(std::vector<double*>& ptr64, std::vector<float*>& ptr32, bool is64,
                    bool nullArray) {
    AudioBusBuffers bus = AudioBusBuffers();
    bus.numChannels = static_cast<int32>(ptr64.size());
    // Without the array the bus still announces its channel count. The two array pointers share a
    // union, so only the one for the active width is set.
    if (!nullArray) {
        if (is64)
            bus.channelBuffers64 = ptr64.data();
        else
            bus.channelBuffers32 = ptr32.data();
    }
    return bus;
}

} // namespace

ProcessData& AudioBlock::Data() {
    // Pointers are rebuilt at every call, which also undoes nulls written by an earlier one.
    for (size_t c = 0; c < mInPtr64.size(); ++c) {
        mInPtr64[c] = mIn64[c].data();
        mInPtr32[c] = mIn32[c].data();
    }
    for (size_t c = 0; c < mOutPtr64.size(); ++c) {
        // Only outputs that have an input of the same index share storage: with one input and two
        // outputs, output 0 uses input 0 and output 1 keeps its own buffer.
        const bool shared = mInPlace && c < mInPtr64.size();
        mOutPtr64[c] = shared ? mIn64[c].data() : mOut64[c].data();
        mOutPtr32[c] = shared ? mIn32[c].data() : mOut32[c].data();
    }
    // Applied after the sharing, so a null wins over it. Nulling an input does not null the output
    // that shares its storage. The indexes must lie within the channel counts.
    for (int c : mNullIn) {
        mInPtr64[static_cast<size_t>(c)] = nullptr;
        mInPtr32[static_cast<size_t>(c)] = nullptr;
    }
    for (int c : mNullOut) {
        mOutPtr64[static_cast<size_t>(c)] = nullptr;
        mOutPtr32[static_cast<size_t>(c)] = nullptr;
    }
    const bool is64 = mSampleSize == kSample64;

    mInBus = Bus(mInPtr64, mInPtr32, is64, mNullInputArray);
    mOutBus = Bus(mOutPtr64, mOutPtr32, is64, mNullOutputArray);

    // Starting afresh drops whatever an earlier process call left in the structure; fields not set
    // below keep their defaults.
    mData = ProcessData();
    mData.processMode = kRealtime;
    mData.symbolicSampleSize = mSampleSize;
    mData.numSamples = mNumSamples;
    // A dropped bus has both a zero count and a null pointer.
    mData.numInputs = mDropInputs ? 0 : 1;
    mData.inputs = mDropInputs ? nullptr : &mInBus;
    mData.numOutputs = mDropOutputs ? 0 : 1;
    mData.outputs = mDropOutputs ? nullptr : &mOutBus;
    // Passed by address and not cleared here, so changes still in the list are delivered again
    // with the next block.
    mData.inputParameterChanges = &changes;
    return mData;
}

ProcessSetup MakeSetup(int32 sampleSize, int32 maxBlock, double sampleRate) {
    ProcessSetup setup{};
    setup.processMode = kRealtime;
    setup.symbolicSampleSize = sampleSize;
    setup.maxSamplesPerBlock = maxBlock;
    setup.sampleRate = sampleRate;
    return setup;
}

void ActivateMainBuses(IComponent& component, bool input, bool output) {
    component.activateBus(kAudio, kInput, 0, input);
    component.activateBus(kAudio, kOutput, 0, output);
}

void ActivateMainBuses(const Instance& inst, bool input, bool output) {
    ActivateMainBuses(*inst.component, input, output);
}

tresult StartProcessing(IComponent& component, IAudioProcessor& processor, int32 sampleSize,
                        int32 maxBlock, double sampleRate) {
    ProcessSetup setup = MakeSetup(sampleSize, maxBlock, sampleRate);
    // VST 3 allows setupProcessing only while the component is inactive, so it comes before
    // setActive. Its result is returned, but activation goes ahead even if it was refused.
    const tresult r = processor.setupProcessing(setup);
    ActivateMainBuses(component);
    component.setActive(true);
    return r;
}

tresult StartProcessing(const Instance& inst, int32 sampleSize, int32 maxBlock) {
    return StartProcessing(*inst.component, *inst.processor, sampleSize, maxBlock);
}

Instance CreateProcessingInstance(const Module& module, int32 sampleSize, int32 maxBlock) {
    Instance inst = CreateInitializedInstance(module);
    // An instance that could not be created is returned empty for the caller to check.
    if (inst)
        StartProcessing(inst, sampleSize, maxBlock);
    return inst;
}

ScopedInstance CreateScopedProcessingInstance(const Module& module, int32 sampleSize,
                                              int32 maxBlock) {
    // The teardown mode matches the active state that StartProcessing leaves behind.
    return ScopedInstance(CreateProcessingInstance(module, sampleSize, maxBlock),
                          Teardown::kDeactivateAndTerminate);
}

tresult Reconfigure(const Instance& inst, int32 sampleSize, int32 maxBlock) {
    // Deactivated first because the setup may not change while active. Bus activation is left as
    // it was.
    inst.component->setActive(false);
    ProcessSetup setup = MakeSetup(sampleSize, maxBlock);
    const tresult r = inst.processor->setupProcessing(setup);
    inst.component->setActive(true);
    return r;
}

// Expects an instance already set up and active, and returns only channel 0 of the output.
std::vector<double> RunConstant(const Instance& inst, int32 sampleSize, int frames, int blockSize) {
    std::vector<double> out;
    out.reserve(static_cast<size_t>(frames));
    AudioBlock block(sampleSize, blockSize);
    for (int done = 0; done < frames;) {
        // The last block may be shorter: 100 frames in blocks of 64 run as 64 and then 36.
        // blockSize must be positive, or the loop would not advance.
        const int n = std::min(blockSize, frames - done);
        block.FillIn(1.0);
        block.SetNumSamples(n);
        inst.processor->process(block.Data());
        for (int i = 0; i < n; ++i)
            out.push_back(block.Out(0, i));
        done += n;
    }
    return out;
}

} // namespace testhost
