#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "TestHost.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

// Host-side pieces for driving processing: parameter queues, block buffers and set-up. All of
// them live on the test's stack and do no reference counting.
namespace testhost {

constexpr Steinberg::Vst::ParamID kGainId = 0;
constexpr Steinberg::Vst::ParamID kPresetId = 0x70727374; // 'prst'
constexpr Steinberg::Vst::ParamID kBypassId = 0x62706173; // 'bpas'

class ParamQueue final : public Steinberg::Vst::IParamValueQueue {
public:
    explicit ParamQueue(Steinberg::Vst::ParamID id) : mId(id) { mPoints.reserve(16); }

    ParamQueue& Point(Steinberg::int32 offset, double value);
    // getPoint answers kResultFalse from now on.
    void FailReads() { mFailReads = true; }

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
    Steinberg::int32 PLUGIN_API getPointCount() override;
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset,
                                           Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    struct P {
        Steinberg::int32 offset;
        double value;
    };
    Steinberg::Vst::ParamID mId;
    std::vector<P> mPoints;
    bool mFailReads = false;
};

class ParamChanges : public Steinberg::Vst::IParameterChanges {
public:
    ParamQueue& Add(Steinberg::Vst::ParamID id);
    // One point per value, at sample offsets 0, 1, 2, ...
    ParamQueue& Add(Steinberg::Vst::ParamID id, std::initializer_list<double> values);
    void AddNullQueue() { mQueues.emplace_back(); }
    void Clear() { mQueues.clear(); }
    bool Empty() const { return mQueues.empty(); }

    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::vector<std::unique_ptr<ParamQueue>> mQueues;
};

// The buffers of one block: input bus 0 and output bus 0 in the block's sample size. Samples
// are read and written as doubles; in the 32-bit case they go through float.
class AudioBlock {
public:
    AudioBlock(Steinberg::int32 sampleSize, int nFrames, int inChannels = 2, int outChannels = 2);

    Steinberg::int32 SampleSize() const { return mSampleSize; }
    int Frames() const { return mFrames; }
    int InChannels() const { return static_cast<int>(mInPtr64.size()); }
    int OutChannels() const { return static_cast<int>(mOutPtr64.size()); }

    double In(int ch, int i) const;
    double Out(int ch, int i) const;
    void SetIn(int ch, int i, double v);
    void SetOut(int ch, int i, double v);
    void FillIn(const std::function<double(int ch, int i)>& f);
    void FillIn(double v);
    void FillOut(double v);

    double* In64(int ch) { return mIn64[static_cast<size_t>(ch)].data(); }
    double* Out64(int ch) { return mOut64[static_cast<size_t>(ch)].data(); }
    float* In32(int ch) { return mIn32[static_cast<size_t>(ch)].data(); }
    float* Out32(int ch) { return mOut32[static_cast<size_t>(ch)].data(); }

    // Each output channel is its input channel's memory.
    void MakeInPlace();
    // The block carries no input bus / no output bus / a bus whose channel array is null.
    void DropInputs() { mDropInputs = true; }
    void DropOutputs() { mDropOutputs = true; }
    void NullInputArray() { mNullInputArray = true; }
    void NullOutputArray() { mNullOutputArray = true; }
    // The channel's sample pointer is null, as hosts may pass for an inactive bus. Its buffer
    // stays, so Out() shows that nothing was written there.
    void NullInputChannel(int ch) { mNullIn.push_back(ch); }
    void NullOutputChannel(int ch) { mNullOut.push_back(ch); }
    // Frame count reported to the plug-in, which may differ from the buffers' length downwards.
    void SetNumSamples(int n) { mNumSamples = n; }

    ParamChanges changes;

    // The ProcessData for this block, pointing at the buffers and at `changes`.
    Steinberg::Vst::ProcessData& Data();

private:
    Steinberg::int32 mSampleSize;
    int mFrames;
    int mNumSamples;
    bool mInPlace = false;
    bool mDropInputs = false, mDropOutputs = false;
    bool mNullInputArray = false, mNullOutputArray = false;
    std::vector<int> mNullIn, mNullOut;
    std::vector<std::vector<double>> mIn64, mOut64;
    std::vector<std::vector<float>> mIn32, mOut32;
    std::vector<double*> mInPtr64, mOutPtr64;
    std::vector<float*> mInPtr32, mOutPtr32;
    Steinberg::Vst::AudioBusBuffers mInBus{}, mOutBus{};
    Steinberg::Vst::ProcessData mData{};
};

Steinberg::Vst::ProcessSetup MakeSetup(Steinberg::int32 sampleSize, Steinberg::int32 maxBlock,
                                       double sampleRate = 44100.0);

// Activates (or deactivates) audio bus 0 on each side.
void ActivateMainBuses(Steinberg::Vst::IComponent& component, bool input = true,
                       bool output = true);
void ActivateMainBuses(const Instance& inst, bool input = true, bool output = true);

// Sets up for the sample size and block size, then activates the main buses and the component:
// ready for process(). Answers what setupProcessing answered.
Steinberg::tresult StartProcessing(Steinberg::Vst::IComponent& component,
                                   Steinberg::Vst::IAudioProcessor& processor,
                                   Steinberg::int32 sampleSize, Steinberg::int32 maxBlock,
                                   double sampleRate = 44100.0);
Steinberg::tresult StartProcessing(const Instance& inst, Steinberg::int32 sampleSize,
                                   Steinberg::int32 maxBlock);

// Creates and initialises an instance, sets it up for the sample size and block size, activates
// its main buses and the component: ready for process().
Instance CreateProcessingInstance(const Module& module, Steinberg::int32 sampleSize,
                                  Steinberg::int32 maxBlock);
// The same, deactivated and terminated when the holder goes.
ScopedInstance CreateScopedProcessingInstance(const Module& module, Steinberg::int32 sampleSize,
                                              Steinberg::int32 maxBlock);

// Sets up again: deactivates, sets up, activates.
Steinberg::tresult Reconfigure(const Instance& inst, Steinberg::int32 sampleSize,
                               Steinberg::int32 maxBlock);

// Processes `frames` frames of constant input 1.0 (stereo) in blocks of `blockSize`, gathering
// channel 0's output.
std::vector<double> RunConstant(const Instance& inst, Steinberg::int32 sampleSize, int frames,
                                int blockSize);

} // namespace testhost
