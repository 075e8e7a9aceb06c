#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzHost.h"
#include "FuzzInput.h"
#include "ProcessHelpers.h"
#include "StreamHelpers.h"
#include "plugin/Sorvel.h"

// Restores arbitrary bytes as the saved state through a stream that may refuse a read, deliver
// fewer bytes than asked, or claim more than it delivered, and checks the outcome against what
// the state block means: the Gain limited to its range, the bypass word, and nothing changed by
// a restore that could not read the block.
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr int kFrames = 64;

double Limit(double v) {
    return v < -12.0 ? -12.0 : std::min(12.0, v);
}

// One block of constant input through both channels; every output sample must be finite and
// within the +12 dB bound.
void CheckAudio(Sorvel& plug) {
    testhost::AudioBlock block(kSample64, kFrames);
    block.FillIn(1.0);
    FUZZ_CHECK(plug.process(block.Data()) == kResultOk);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kFrames; ++i) {
            const double v = block.Out(ch, i);
            FUZZ_CHECK(std::isfinite(v) && std::fabs(v) <= 4.0);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput in(data, size);
    fuzz::PluginInstance inst;
    Sorvel& plug = inst.Plug();
    auto* controller = static_cast<IEditController*>(&plug);

    const uint8_t setup = in.Byte();
    const bool active = setup & 1;
    if (active)
        FUZZ_CHECK(testhost::StartProcessing(plug, plug, kSample64, kFrames, 48000.0) == kResultOk);
    if (setup & 2)
        controller->setParamNormalized(Sorvel::kGain, in.Byte() / 255.0);
    plug.SetBypassed((setup & 4) != 0);

    fuzz::FuzzStream stream;
    static const size_t kLimits[] = {0, 0, 0, 1, 3, 4, 7, 8, 11, 12};
    stream.failRead = in.Range(0, 3);
    stream.maxPerRead = in.Pick(kLimits);
    stream.overstate = in.Bool();
    size_t restSize = 0;
    const uint8_t* rest = in.Rest(&restSize);
    stream.bytes.assign(rest, rest + restSize);

    const std::vector<uint8_t> before = inst.SavedState();
    const tresult result = controller->setState(&stream);
    const std::vector<uint8_t> after = inst.SavedState();

    const double gain = testhost::GainOf(after);
    const int32_t bypass = testhost::BypassWordOf(after);
    FUZZ_CHECK(!std::isnan(gain) && gain >= -12.0 && gain <= 12.0);
    FUZZ_CHECK(bypass == 0 || bypass == 1);
    FUZZ_CHECK(bypass == (plug.GetIsBypassed() ? 1 : 0));
    const double normalized = controller->getParamNormalized(Sorvel::kGain);
    FUZZ_CHECK(normalized >= 0.0 && normalized <= 1.0);
    // One read for the parameter block, one for the bypass word.
    FUZZ_CHECK(stream.reads <= 2);

    const bool blockRead = stream.reads >= 1 && stream.failRead != 1 &&
                           (stream.overstate ? true : stream.delivered[0] >= 8);
    if (!blockRead) {
        FUZZ_CHECK(result != kResultOk);
        FUZZ_CHECK(after == before);
    } else {
        // A stream that claims more than it delivered leaves the rest of the chunk as it was:
        // the block the plug-in sized it with, which is the current one.
        uint8_t block[8];
        const size_t got = std::min<size_t>(stream.delivered[0], 8);
        std::memcpy(block, before.data(), 8);
        if (got)
            std::memcpy(block, stream.bytes.data(), got);
        const double stored = testhost::DoubleFromLE(block);
        if (std::isnan(stored)) {
            // Left open by the format; the checks above keep a NaN out however it is refused.
            if (result != kResultOk)
                FUZZ_CHECK(after == before);
        } else if (stream.reads < 2 || stream.failRead == 2) {
            FUZZ_CHECK(result != kResultOk);
            FUZZ_CHECK(gain == Limit(stored));
            FUZZ_CHECK(std::memcmp(after.data() + 8, before.data() + 8, 4) == 0);
        } else {
            uint8_t word[4] = {0, 0, 0, 0};
            const size_t wordBytes = std::min<size_t>(stream.delivered[1], 4);
            if (wordBytes)
                std::memcpy(word, stream.bytes.data() + stream.delivered[0], wordBytes);
            const bool set = word[0] | word[1] | word[2] | word[3];
            FUZZ_CHECK(result == kResultOk);
            FUZZ_CHECK(gain == Limit(stored));
            FUZZ_CHECK(bypass == (set ? 1 : 0));
        }
    }

    // The component side carries the same block: it writes what the controller side wrote
    // and takes it back unchanged.
    auto* component = static_cast<IComponent*>(&plug);
    fuzz::FuzzStream componentState;
    FUZZ_CHECK(component->getState(&componentState) == kResultOk);
    FUZZ_CHECK(componentState.bytes == after);
    componentState.position = 0;
    FUZZ_CHECK(component->setState(&componentState) == kResultOk);
    FUZZ_CHECK(inst.SavedState() == after);

    if (active) {
        plug.SetBypassed(false);
        CheckAudio(plug);
    }
    return 0;
}
