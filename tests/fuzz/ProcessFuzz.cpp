/*
 * Decodes fuzzer bytes into at most 48 host operations on a fresh plug-in instance and checks the
 * results as it goes. SetUp records the last accepted configuration in HostState, and Process
 * sizes its blocks from it. Process builds guarded channels, fills them, copies the inputs, calls
 * the plug-in and then compares. The order of reads from the input is its format: adding or moving
 * one changes what existing inputs decode to. An operation that outlasts the input finishes on
 * zeros, and the loop then stops.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "FuzzHost.h"
#include "FuzzInput.h"
#include "ProcessHelpers.h"
#include "plugin/Sorvel.h"
#include "pluginterfaces/vst/vstspeaker.h"

// Drives one instance through a sequence of host calls read from the input: bus arrangements,
// set-ups, activation of the component and of buses, parameter changes from the controller
// side, state round trips, and blocks with arbitrary parameter queues, bus layouts, frame counts
// and in-place buffers. After every block: the call succeeded, no sample outside the block's
// frames was written, the inputs were not written, and finite input gave finite output.
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr int kMaxOps = 48;
constexpr int kMaxFrames = 8192;
constexpr int kGuard = 16;
constexpr uint64_t kCanary = 0x7ff4deadbeef1234; // a signalling NaN nothing computes

// Changes only when setupProcessing succeeds. Until then Process takes the sample size from the
// input and not from sampleSize, while the 512-frame default already limits its blocks.
struct HostState {
    bool setupAccepted = false;
    int32 sampleSize = kSample64;
    int32 maxBlock = 512;
};

// Seven times in eight this picks from the list, where repeated entries make stereo (three of
// eight) and mono (two of eight) more likely; otherwise it returns any 64-bit speaker mask.
SpeakerArrangement AnyArrangement(fuzz::FuzzInput& in) {
    static const SpeakerArrangement kArrangements[] = {
        SpeakerArr::kEmpty,  SpeakerArr::kMono, SpeakerArr::kStereo, SpeakerArr::kStereo,
        SpeakerArr::k30Cine, SpeakerArr::k51,   SpeakerArr::kMono,   SpeakerArr::kStereo};
    if (in.Byte() < 224)
        return in.Pick(kArrangements);
    return in.Raw<SpeakerArrangement>();
}

void ArrangeBuses(Sorvel& plug, fuzz::FuzzInput& in) {
    SpeakerArrangement ins[3], outs[3];
    const int32 nIns = in.Range(0, 3), nOuts = in.Range(0, 3);
    for (auto& a : ins)
        a = AnyArrangement(in);
    for (auto& a : outs)
        a = AnyArrangement(in);
    // About one call in 16 passes null arrays while the counts may still be above zero. The result
    // is ignored, because the plug-in may refuse an arrangement.
    const bool nullArrays = in.Byte() < 16;
    plug.setBusArrangements(nullArrays ? nullptr : ins, nIns, nullArrays ? nullptr : outs, nOuts);
}

void SetUp(Sorvel& plug, fuzz::FuzzInput& in, HostState& host) {
    static const int32 kSizes[] = {kSample32, kSample64, kSample32, kSample64, 2, -1};
    static const int32 kBlocks[] = {1, 2, 64, 128, 512, 4096, 0, -1};
    static const double kRates[] = {44100.0, 48000.0, 96000.0,
                                    8000.0,  0.0,     std::numeric_limits<double>::quiet_NaN()};
    ProcessSetup setup{};
    setup.processMode = in.Range(0, 2);
    setup.symbolicSampleSize = in.Pick(kSizes);
    setup.maxSamplesPerBlock = in.Bool() ? in.Pick(kBlocks) : in.Range(1, kMaxFrames);
    setup.sampleRate = in.Pick(kRates);
    // Hosts set up only an inactive component.
    plug.setActive(false);
    if (plug.setupProcessing(setup) == kResultOk) {
        // The sizes 2 and -1 are in the list to be refused; accepting either fails here.
        FUZZ_CHECK(setup.symbolicSampleSize == kSample32 || setup.symbolicSampleSize == kSample64);
        host.setupAccepted = true;
        host.sampleSize = setup.symbolicSampleSize;
        // An accepted block size of 0 or -1 becomes 1, so Process always has a positive limit to
        // draw frame counts from.
        host.maxBlock = std::min(std::max(setup.maxSamplesPerBlock, 1), kMaxFrames);
    }
}

void AddQueues(testhost::ParamChanges& changes, fuzz::FuzzInput& in, int nFrames) {
    static const ParamID kIds[] = {
        0, 0, Sorvel::kGain, 1, testhost::kBypassId, testhost::kPresetId};
    const int nQueues = in.Range(0, 5);
    for (int q = 0; q < nQueues; ++q) {
        if (in.Byte() < 16) {
            changes.AddNullQueue();
            continue;
        }
        testhost::ParamQueue& queue =
            changes.Add(in.Byte() < 240 ? in.Pick(kIds) : in.Raw<ParamID>());
        if (in.Byte() < 16)
            queue.FailReads();
        const int nPoints = in.Range(0, 4);
        for (int p = 0; p < nPoints; ++p) {
            // The range reaches one step past each end: a 64-frame block has offsets 0 to 63, and
            // this gives -1 to 64. Points are drawn independently, so they can be out of order or
            // share an offset.
            const int32 offset = in.Range<int32>(-1, nFrames);
            queue.Point(offset, in.Value());
        }
    }
}

// One channel's samples with guard cells after the block's frames. The storage is doubles in
// both sample sizes, so a float channel has room to spare and the guard check covers it too.
struct Channel {
    std::vector<double> storage;
    int frames = 0;
    bool single = false;

    Channel(int nFrames, bool singlePrecision)
        : storage(static_cast<size_t>(nFrames + kGuard)), frames(nFrames), single(singlePrecision) {
        // The canary is copied as bytes because passing a signalling NaN through floating-point
        // code can change its bits. GuardIntact compares bytes for a related reason: a NaN never
        // equals itself.
        uint64_t canary = kCanary;
        for (auto& cell : storage)
            std::memcpy(&cell, &canary, sizeof cell);
    }
    float* F() { return reinterpret_cast<float*>(storage.data()); }
    double* D() { return storage.data(); }
    double Get(int i) const {
        return single ? static_cast<double>(reinterpret_cast<const float*>(storage.data())[i])
                      : storage[static_cast<size_t>(i)];
    }
    void Set(int i, double v) {
        if (single)
            F()[i] = static_cast<float>(v);
        else
            D()[i] = v;
    }
    // Everything after the frames is still the canary.
    bool GuardIntact() const {
        const auto* bytes = reinterpret_cast<const uint8_t*>(storage.data());
        const size_t sampleBytes = single ? 4 : 8;
        // For 64 frames the storage is 80 cells, or 640 bytes. Doubles use 512 of them and leave
        // 128 as guard; floats use 256 and leave 384.
        const size_t from = static_cast<size_t>(frames) * sampleBytes;
        const size_t to = storage.size() * 8;
        uint64_t canary = kCanary;
        const auto* pattern = reinterpret_cast<const uint8_t*>(&canary);
        // The guard may begin in the middle of a cell: three floats end at byte 12, so the
        // comparison starts at byte 4 of the pattern. Indexing with b % 8 keeps the two aligned.
        for (size_t b = from; b < to; ++b)
            if (bytes[b] != pattern[b % 8])
                return false;
        return true;
    }
};

// Owns its channels and holds the pointer lists handed to the plug-in. Both lists are filled, and
// the block's sample size decides which one is used.
struct Bus {
    std::vector<std::unique_ptr<Channel>> channels;
    std::vector<float*> ptr32;
    std::vector<double*> ptr64;
};

void Process(Sorvel& plug, fuzz::FuzzInput& in, const HostState& host) {
    const bool single = (host.setupAccepted ? host.sampleSize : in.Range(0, 1)) == kSample32;
    // About one block in 16 may exceed the agreed maximum, up to twice its size: 512 allows 1024,
    // with 8192 as the cap.
    const int limit = in.Byte() < 16 ? std::min(2 * host.maxBlock, kMaxFrames) : host.maxBlock;
    const int nFrames = in.Bool() ? limit : in.Range(0, limit);

    const int32 nIns = in.Range(0, 2), nOuts = in.Range(0, 3);
    // Sized once and not resized later, because build stores the address of each bus's pointer
    // list in its AudioBusBuffers.
    std::vector<Bus> inBuses(static_cast<size_t>(nIns)), outBuses(static_cast<size_t>(nOuts));
    std::vector<AudioBusBuffers> inBufs(static_cast<size_t>(nIns)),
        outBufs(static_cast<size_t>(nOuts));
    auto build = [&](Bus& bus, AudioBusBuffers& buffers) {
        const int nChannels = in.Range(0, 3);
        for (int c = 0; c < nChannels; ++c) {
            bus.channels.push_back(std::make_unique<Channel>(nFrames, single));
            bus.ptr32.push_back(bus.channels.back()->F());
            bus.ptr64.push_back(bus.channels.back()->D());
        }
        buffers.numChannels = nChannels;
        // The flags are arbitrary bits, so they may call a channel silent that carries signal.
        buffers.silenceFlags = in.Raw<uint64>();
        // A bus with channels gets a null pointer array about once in 32 times, with numChannels
        // left as it was.
        const bool nullArray = nChannels == 0 ? in.Bool() : in.Byte() < 8;
        if (single)
            buffers.channelBuffers32 = nullArray ? nullptr : bus.ptr32.data();
        else
            buffers.channelBuffers64 = nullArray ? nullptr : bus.ptr64.data();
    };
    for (int32 b = 0; b < nIns; ++b)
        build(inBuses[static_cast<size_t>(b)], inBufs[static_cast<size_t>(b)]);
    for (int32 b = 0; b < nOuts; ++b)
        build(outBuses[static_cast<size_t>(b)], outBufs[static_cast<size_t>(b)]);

    // Inputs within +-2.2, so that +12 dB of them stays within 9.
    std::vector<std::vector<double>> inputCopies;
    for (auto& bus : inBuses)
        for (auto& ch : bus.channels) {
            const int8_t level = static_cast<int8_t>(in.Byte());
            const uint8_t step = in.Byte();
            // The extremes are (-128 - 8) / 64 = -2.125 and (127 + 7) / 64 = 2.09375; a gain of
            // +12 dB, about 3.98, takes the larger magnitude to 8.46. Multiples of 1/64 this small
            // are exact in float as well, so the later equality test needs no tolerance.
            for (int i = 0; i < nFrames; ++i)
                ch->Set(i, (level + ((i * step) & 15) - 8) / 64.0);
        }
    // Frames the plug-in leaves alone must read as zero: the canary is a NaN and would fail the
    // finite check below.
    for (auto& bus : outBuses)
        for (auto& ch : bus.channels)
            for (int i = 0; i < nFrames; ++i)
                ch->Set(i, 0.0);

    // In place: output bus 0 uses the memory of input bus 0, channel by channel.
    bool inPlace = false;
    if (nIns > 0 && nOuts > 0 && in.Byte() < 48) {
        inPlace = true;
        const size_t n = std::min(inBuses[0].channels.size(), outBuses[0].channels.size());
        // Only the pointers are redirected. Output channels beyond the input's count keep their
        // own memory, and what is written to the shared ones lands in the input bus's channels.
        for (size_t c = 0; c < n; ++c) {
            outBuses[0].ptr32[c] = inBuses[0].ptr32[c];
            outBuses[0].ptr64[c] = inBuses[0].ptr64[c];
        }
    }
    // Taken after all filling, as one flat list in bus and then channel order; the check after the
    // call walks the same order.
    for (auto& bus : inBuses)
        for (auto& ch : bus.channels) {
            inputCopies.emplace_back();
            for (int i = 0; i < nFrames; ++i)
                inputCopies.back().push_back(ch->Get(i));
        }

    testhost::ParamChanges changes;
    const bool withChanges = in.Byte() >= 16;
    if (withChanges)
        AddQueues(changes, in, nFrames);
    ProcessContext context{};
    const bool withContext = in.Byte() < 64;
    // The context is filled byte by byte, so its flags can mark fields as valid that hold
    // arbitrary bits.
    if (withContext)
        for (size_t i = 0; i < sizeof context; ++i)
            reinterpret_cast<uint8_t*>(&context)[i] = in.Byte();

    ProcessData data{};
    data.processMode = in.Range(0, 2);
    data.symbolicSampleSize = single ? kSample32 : kSample64;
    data.numSamples = nFrames;
    data.numInputs = nIns;
    data.numOutputs = nOuts;
    // Null bus arrays are passed with numInputs and numOutputs unchanged, so the counts alone do
    // not promise buffers.
    const bool nullBusArrays = in.Byte() < 8;
    data.inputs = nIns > 0 && !nullBusArrays ? inBufs.data() : nullptr;
    data.outputs = nOuts > 0 && !nullBusArrays ? outBufs.data() : nullptr;
    data.inputParameterChanges = withChanges ? &changes : nullptr;
    data.processContext = withContext ? &context : nullptr;

    FUZZ_CHECK(plug.process(data) == kResultOk);

    size_t copy = 0;
    for (size_t b = 0; b < inBuses.size(); ++b)
        for (auto& ch : inBuses[b].channels) {
            FUZZ_CHECK(ch->GuardIntact());
            // In-place processing may overwrite input bus 0, so its samples are not compared; its
            // guard cells still are.
            const bool aliased = inPlace && b == 0;
            for (int i = 0; i < nFrames && !aliased; ++i)
                FUZZ_CHECK(ch->Get(i) == inputCopies[copy][static_cast<size_t>(i)]);
            // Advances for aliased channels too, or the copies of the following buses would be
            // matched with the wrong channels.
            ++copy;
        }
    for (auto& bus : outBuses)
        for (auto& ch : bus.channels) {
            FUZZ_CHECK(ch->GuardIntact());
            for (int i = 0; i < nFrames; ++i) {
                const double v = ch->Get(i);
                FUZZ_CHECK(std::isfinite(v) && std::fabs(v) <= 9.0);
            }
        }
    const double gain = plug.getParamNormalized(Sorvel::kGain);
    // Queued and direct parameter values can be NaN or infinite. A NaN fails both comparisons, so
    // this also catches one that was stored as the gain.
    FUZZ_CHECK(gain >= 0.0 && gain <= 1.0);
}

// Loading the state just saved must reproduce the same bytes. The cast selects the controller's
// setState, since the VST 3 component interface declares one too.
void RoundTripState(fuzz::PluginInstance& inst) {
    const std::vector<uint8_t> saved = inst.SavedState();
    fuzz::FuzzStream stream;
    stream.bytes = saved;
    FUZZ_CHECK(static_cast<IEditController*>(&inst.Plug())->setState(&stream) == kResultOk);
    FUZZ_CHECK(inst.SavedState() == saved);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput in(data, size);
    fuzz::PluginInstance inst;
    Sorvel& plug = inst.Plug();
    HostState host;

    for (int op = 0; op < kMaxOps && !in.Empty(); ++op) {
        // One byte modulo 8 picks the operation, and blocks take two of the eight values. Nothing
        // forces a set-up or activation first, so process must also succeed on an inactive
        // component.
        switch (in.Range(0, 7)) {
        case 0:
            ArrangeBuses(plug, in);
            break;
        case 1:
            SetUp(plug, in, host);
            break;
        case 2:
            plug.setActive(in.Bool());
            break;
        case 3: {
            // Argument order of evaluation is unspecified: read the operands one by one.
            const BusDirection dir = in.Bool() ? kInput : kOutput;
            // The range includes -1 and indices that may have no bus; the result is ignored, since
            // refusing them is a valid answer.
            const int32 index = in.Range(-1, 2);
            const bool state = in.Bool();
            plug.activateBus(kAudio, dir, index, state);
            break;
        }
        case 4:
        case 5:
            Process(plug, in, host);
            break;
        case 6: {
            const ParamID id = in.Bool() ? ParamID{Sorvel::kGain} : in.Raw<ParamID>();
            plug.setParamNormalized(id, in.Value());
            break;
        }
        case 7:
            RoundTripState(inst);
            break;
        }
    }
    return 0;
}
