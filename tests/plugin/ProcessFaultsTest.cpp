/*
 * Drives a plug-in through its VST 3 interfaces with input a host should not send, or sends
 * rarely: NaN and infinite values, oversized blocks, missing buses and channels, refused set-ups,
 * null pointers. The ProcessFaults tests run once per sample size on an instance set up for 256
 * frames. Several compare samples exactly with a GainModel; because the gain glides, the model
 * must be given the same points and frames as the instance, or the two drift apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "PluginTestSupport.h"
#include "pluginterfaces/vst/vstspeaker.h"

namespace plugtest {
namespace {

using testhost::AudioBlock;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Prefilled into outputs to tell unwritten samples from silence; the inputs used with it stay
// within 0.75 at unity gain, so no processed sample reaches it.
constexpr double kSentinel = -7.5;

class ProcessFaults : public ::testing::TestWithParam<int32> {
protected:
    void SetUp() override {
        size = GetParam();
        inst = testhost::CreateScopedProcessingInstance(TheModule(), size, 256);
        ASSERT_TRUE(inst);
    }

    // Sends one point in a block of zero frames, so the value takes effect without moving the
    // gain's glide. The assertion returns only from this helper; the calling test goes on.
    void Point(ParamID id, double v) {
        AudioBlock block(size, 0);
        block.changes.Add(id, {v});
        ASSERT_EQ(inst.processor->process(block.Data()), kResultOk);
    }

    int32 size = kSample64;
    testhost::ScopedInstance inst;
};

TEST_P(ProcessFaults, NaNPointsChangeNothing) {
    // Both values differ from what a mishandled NaN would leave: read as 0, it would clear the
    // bypass, zero the Gain or load the preset's 0.5.
    Point(kGainId, 0.75);
    Point(kBypassId, 1.0);
    for (ParamID id : {kGainId, kBypassId, kPresetId})
        Point(id, kNaN);
    EXPECT_EQ(GainNormalized(inst), 0.75);
    EXPECT_TRUE(Bypassed(inst));

    // Bypass goes off so the block below runs through the gain. A NaN that got into the glide
    // would stay there, since each step builds on the last.
    Point(kBypassId, 0.0);
    Point(kGainId, kNaN);
    AudioBlock block(size, 256);
    block.FillIn(1.0);
    inst.processor->process(block.Data());
    // A fresh model matches because the points above came in empty blocks. With 0.75 meaning 6 dB,
    // the target is about 1.995 and the first gain about 0.002.
    GainModel model;
    model.SetGainNormalized(0.75);
    for (int i = 0; i < 256; ++i) {
        model.Tick();
        ASSERT_EQ(block.Out(0, i), GainModel::Sample(size, 1.0, model.current)) << i;
    }
}

TEST_P(ProcessFaults, OutOfRangePointsAreClamped) {
    const std::pair<double, double> gains[] = {{kInf, 1.0}, {-kInf, 0.0}, {1.7, 1.0}, {-0.3, 0.0}};
    for (const auto& [v, normalized] : gains) {
        Point(kGainId, v);
        EXPECT_EQ(GainNormalized(inst), normalized) << v;
    }
    Point(kBypassId, kInf);
    EXPECT_TRUE(Bypassed(inst));
    Point(kBypassId, -kInf);
    EXPECT_FALSE(Bypassed(inst));
    // The Gain is first moved off the preset's 0.5 so that a load shows. Minus infinity clamps to
    // 0.0, which loads the preset; plus infinity clamps to 1.0, which loads nothing and leaves the
    // Gain alone.
    Point(kGainId, 1.0);
    Point(kPresetId, -kInf);
    EXPECT_EQ(GainNormalized(inst), 0.5);
    Point(kGainId, 1.0);
    Point(kPresetId, kInf);
    EXPECT_EQ(GainNormalized(inst), 1.0);
}

TEST_P(ProcessFaults, HostValuesOutsideTheRange) {
    ASSERT_EQ(inst.controller->setParamNormalized(kGainId, 0.25), kResultOk);
    // On the controller's direct path NaN is refused with an error and the old value stays, while
    // values beyond the range are accepted and clamped.
    EXPECT_EQ(inst.controller->setParamNormalized(kGainId, kNaN), kInvalidArgument);
    EXPECT_EQ(GainNormalized(inst), 0.25);
    EXPECT_EQ(inst.controller->setParamNormalized(kGainId, 2.0), kResultOk);
    EXPECT_EQ(GainNormalized(inst), 1.0);
    EXPECT_EQ(inst.controller->setParamNormalized(kGainId, -kInf), kResultOk);
    EXPECT_EQ(GainNormalized(inst), 0.0);
}

TEST_P(ProcessFaults, BlocksLongerThanTheSetUpGiveTheSameSamples) {
    // The reference instance takes up to 4096 frames, so each block below fits it whole, while
    // inst has room for 256.
    testhost::ScopedInstance big =
        testhost::CreateScopedProcessingInstance(TheModule(), size, 4096);
    ASSERT_TRUE(big);
    // Against 256 frames, 1000 is three full pieces and 232 frames, 257 leaves one frame over, 256
    // fits exactly and 3000 is eleven pieces and 184 frames. The glide carries on from one length
    // to the next.
    for (int frames : {1000, 257, 256, 3000}) {
        AudioBlock a(size, frames), b(size, frames);
        auto signal = [](int ch, int i) { return std::sin(0.01 * i + ch); };
        a.FillIn(signal);
        b.FillIn(signal);
        a.changes.Add(kGainId, {frames % 2 ? 0.2 : 0.9});
        b.changes.Add(kGainId, {frames % 2 ? 0.2 : 0.9});
        ASSERT_EQ(inst.processor->process(a.Data()), kResultOk);
        ASSERT_EQ(big.processor->process(b.Data()), kResultOk);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < frames; ++i)
                ASSERT_EQ(a.Out(ch, i), b.Out(ch, i)) << frames << " frame " << i;
    }
    // Bypassed long blocks too.
    AudioBlock a(size, 1000);
    a.FillIn([](int ch, int i) { return 0.001 * i - ch; });
    a.changes.Add(kBypassId, {1.0});
    ASSERT_EQ(inst.processor->process(a.Data()), kResultOk);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(a.Out(ch, i), a.In(ch, i));
}

TEST_P(ProcessFaults, SidesTheBlockDoesNotCarryAreDisconnected) {
    AudioBlock first(size, 64);
    first.FillIn(0.5);
    ASSERT_EQ(inst.processor->process(first.Data()), kResultOk);
    // Any later read of these buffers would show.
    first.FillIn(kNaN);

    for (bool nullArray : {false, true}) {
        SCOPED_TRACE(nullArray ? "null channel array" : "no input bus");
        AudioBlock noInputs(size, 64);
        noInputs.FillOut(kSentinel);
        if (nullArray)
            noInputs.NullInputArray();
        else
            noInputs.DropInputs();
        ASSERT_EQ(inst.processor->process(noInputs.Data()), kResultOk);
        // NaN equals nothing and survives multiplication, so a stale read of the first block's
        // inputs could not pass for 0.0.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ(noInputs.Out(ch, i), 0.0);

        // Were the previous block's output pointers used, `first` would be written again.
        first.FillOut(kSentinel);
        AudioBlock noOutputs(size, 64);
        noOutputs.FillIn(0.5);
        if (nullArray)
            noOutputs.NullOutputArray();
        else
            noOutputs.DropOutputs();
        ASSERT_EQ(inst.processor->process(noOutputs.Data()), kResultOk);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ(first.Out(ch, i), kSentinel);
    }
}

// Hosts reuse their buffers and the plug-in keeps scratch arrays: an output that no input
// feeds must get silence, never audio of an earlier block or of the previous piece of a block.
// A null sample pointer (hosts pass them for inactive buses) feeds nothing as an input and is
// not written as an output; an input bus the host deactivated feeds nothing either.
TEST_P(ProcessFaults, OutputsWithoutInputGetSilence) {
    // Ways a block can lack a bus or a channel. Mono input is made when the block is built and the
    // inactive bus around the process call, so neither has a case in the switch below.
    enum Feed {
        kNoInputBus,
        kNullInputArray,
        kMonoInput,
        kInactiveInputBus,
        kNullInputs,
        kNullFirstInput,
        kNullSecondInput,
        kNullFirstOutput
    };
    enum Expect { kFed, kSilent, kUntouched };
    struct Case {
        Feed feed;
        Expect out[2];
    };
    const Case cases[] = {
        {kNoInputBus, {kSilent, kSilent}},   {kNullInputArray, {kSilent, kSilent}},
        {kMonoInput, {kFed, kSilent}},       {kInactiveInputBus, {kSilent, kSilent}},
        {kNullInputs, {kSilent, kSilent}},   {kNullFirstInput, {kSilent, kFed}},
        {kNullSecondInput, {kFed, kSilent}}, {kNullFirstOutput, {kUntouched, kFed}},
    };
    // The channels differ in sign and size, so audio crossing from one to the other shows. Both
    // values are exact in a 32-bit float, so no rounding enters the bypass comparison.
    auto input = [](int ch, int) { return ch == 0 ? 0.5 : -0.25; };
    // Hosts change a bus's state only while the component is inactive.
    auto setInputActive = [this](bool active) {
        inst.component->setActive(false);
        inst.component->activateBus(kAudio, kInput, 0, active);
        inst.component->setActive(true);
    };
    // One model follows the instance through all 32 combinations, so each unbypassed frame must be
    // ticked, even in blocks whose output is not checked.
    GainModel model;
    // Of the two lengths, 200 fits the 256-frame set-up and 600 needs pieces of 256, 256 and 88
    // frames, where scratch audio could carry over into the next piece.
    for (const Case& c : cases)
        for (bool bypass : {false, true})
            for (int frames : {200, 600}) {
                SCOPED_TRACE(testing::Message()
                             << "feed " << c.feed << " bypass " << bypass << " frames " << frames);
                // Sends nonzero audio over the full 256 frames before each case, so that stale
                // samples would show. It also switches off the bypass the preceding round may have
                // set.
                AudioBlock loud(size, 256);
                loud.FillIn(0.75);
                loud.changes.Add(kBypassId, {0.0});
                ASSERT_EQ(inst.processor->process(loud.Data()), kResultOk);
                for (int i = 0; i < 256; ++i)
                    model.Tick();

                AudioBlock block(size, frames, c.feed == kMonoInput ? 1 : 2, 2);
                block.FillIn(input);
                block.FillOut(kSentinel);
                switch (c.feed) {
                case kNoInputBus:
                    block.DropInputs();
                    break;
                case kNullInputArray:
                    block.NullInputArray();
                    break;
                case kNullInputs:
                    block.NullInputChannel(0);
                    block.NullInputChannel(1);
                    break;
                case kNullFirstInput:
                    block.NullInputChannel(0);
                    break;
                case kNullSecondInput:
                    block.NullInputChannel(1);
                    break;
                case kNullFirstOutput:
                    block.NullOutputChannel(0);
                    break;
                default:
                    break;
                }
                // The bus goes off after the loud block, which needs its input, and comes back
                // before the next one. The model is not reset, so the glide must survive this
                // deactivation.
                if (c.feed == kInactiveInputBus)
                    setInputActive(false);
                block.changes.Add(kBypassId, {bypass ? 1.0 : 0.0});
                ASSERT_EQ(inst.processor->process(block.Data()), kResultOk);
                if (c.feed == kInactiveInputBus)
                    setInputActive(true);
                for (int i = 0; i < frames; ++i) {
                    if (!bypass)
                        model.Tick();
                    for (int ch = 0; ch < 2; ++ch) {
                        // Taken from the generator because the block's own input channel may be
                        // null or absent.
                        const double in = input(ch, i);
                        const double fed = bypass ? in : GainModel::Sample(size, in, model.current);
                        const double expected = c.out[ch] == kFed      ? fed
                                                : c.out[ch] == kSilent ? 0.0
                                                                       : kSentinel;
                        ASSERT_EQ(block.Out(ch, i), expected) << "frame " << i << " ch " << ch;
                    }
                }
            }
}

TEST_P(ProcessFaults, BlocksBeforeAnySetUpAreSilent) {
    testhost::ScopedInstance fresh(testhost::CreateInitializedInstance(TheModule()),
                                   testhost::Teardown::kDeactivateAndTerminate);
    ASSERT_TRUE(fresh);
    testhost::ActivateMainBuses(fresh);
    fresh.component->setActive(true);

    AudioBlock block(size, 128);
    block.FillIn(0.5);
    block.FillOut(kSentinel);
    // These points reach a processor that is not set up yet: the call succeeds, yet the checks
    // below expect both to be dropped, with Gain 0.5 and bypass off.
    block.changes.Add(kGainId, {1.0});
    block.changes.Add(kBypassId, {1.0});
    ASSERT_EQ(fresh.processor->process(block.Data()), kResultOk);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 128; ++i) {
            ASSERT_EQ(block.Out(ch, i), 0.0);
            ASSERT_EQ(block.In(ch, i), 0.5);
        }
    EXPECT_EQ(GainNormalized(fresh), 0.5);
    EXPECT_FALSE(Bypassed(fresh));

    // Nothing moved: the fade-in starts with the first set-up block.
    fresh.component->setActive(false);
    ProcessSetup setup = testhost::MakeSetup(size, 128);
    ASSERT_EQ(fresh.processor->setupProcessing(setup), kResultOk);
    fresh.component->setActive(true);
    const std::vector<double> out = testhost::RunConstant(fresh, size, 2, 2);
    // One tick from rest gives a gain of 0.001. Had the 128 earlier frames advanced the glide, the
    // first sample would already be near 0.12.
    GainModel model;
    model.Tick();
    EXPECT_EQ(out[0], GainModel::Sample(size, 1.0, model.current));
}

TEST_P(ProcessFaults, RejectedSetUpsStoreNothing) {
    AudioBlock bypass(size, 0);
    bypass.changes.Add(kBypassId, {1.0});
    inst.processor->process(bypass.Data());
    for (int32 maxBlock : {0, -5}) {
        // The set-up asks for the other sample size as well as an invalid length, so storing
        // either before the check would break the block that follows.
        ProcessSetup setup =
            testhost::MakeSetup(size == kSample64 ? kSample32 : kSample64, maxBlock);
        EXPECT_EQ(inst.processor->setupProcessing(setup), kResultFalse) << maxBlock;
    }
    EXPECT_TRUE(Bypassed(inst));
    // Still the old path and block size: a bypassed block of the old size copies exactly.
    AudioBlock block(size, 256);
    block.FillIn([](int ch, int i) { return 0.01 * i + ch; });
    ASSERT_EQ(inst.processor->process(block.Data()), kResultOk);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(block.Out(1, i), block.In(1, i));
}

INSTANTIATE_TEST_SUITE_P(BothSizes, ProcessFaults, ::testing::Values(kSample32, kSample64),
                         SizeCaseName);

// A bypassed 32-bit block is the host's floats copied, whatever their bits: a signalling NaN
// that went through double and back would come out quieted.
TEST(ProcessBypass32, CopiesEveryBitPattern) {
    testhost::ScopedInstance inst =
        testhost::CreateScopedProcessingInstance(TheModule(), kSample32, 64);
    ASSERT_TRUE(inst);
    const uint32_t patterns[] = {0x7f800001u, 0xffbfffffu, 0x7fc00000u,
                                 0x80000000u, 0x00000001u, 0x7f7fffffu};
    AudioBlock block(kSample32, 64);
    block.changes.Add(kBypassId, {1.0});
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            std::memcpy(block.In32(ch) + i, &patterns[(i + ch) % 6], sizeof(float));
    ASSERT_EQ(inst.processor->process(block.Data()), kResultOk);
    // Bytes are compared because == would fail for identical NaNs and would accept a zero with the
    // wrong sign.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ(std::memcmp(block.In32(ch), block.Out32(ch), 64 * sizeof(float)), 0) << ch;
}

TEST(StateFaults, NaNGainIsRefused) {
    testhost::ScopedInstance inst(testhost::CreateInitializedInstance(TheModule()));
    ASSERT_TRUE(inst);
    // The state is the gain in decibels followed by the bypass word; 6.0 dB reads back as 0.75
    // normalized.
    testhost::TestStream good(testhost::Concat({testhost::DoubleLE(6.0), testhost::Int32LE(1)}));
    ASSERT_EQ(inst.controller->setState(&good), kResultOk);

    // The refused state carries bypass 0, so a load that stored the word despite the NaN would
    // clear the bypass checked below.
    testhost::TestStream bad(
        testhost::Concat({testhost::DoubleLE(std::nan("")), testhost::Int32LE(0)}));
    EXPECT_EQ(inst.controller->setState(&bad), kResultFalse);
    EXPECT_EQ(GainNormalized(inst), 0.75);
    EXPECT_TRUE(Bypassed(inst));
}

TEST(HostPointerFaults, NullPointersAreInvalidArguments) {
    testhost::ScopedInstance inst(testhost::CreateInitializedInstance(TheModule()));
    ASSERT_TRUE(inst);
    EXPECT_EQ(inst.controller->getState(nullptr), kInvalidArgument);
    EXPECT_EQ(inst.controller->setState(nullptr), kInvalidArgument);

    SpeakerArrangement mono = SpeakerArr::kMono;
    EXPECT_EQ(inst.processor->setBusArrangements(nullptr, 1, &mono, 1), kInvalidArgument);
    // The input side here is a valid mono; had it been stored before the null output was noticed,
    // the query below would not read stereo.
    EXPECT_EQ(inst.processor->setBusArrangements(&mono, 1, nullptr, 1), kInvalidArgument);
    SpeakerArrangement arr = 0;
    ASSERT_EQ(inst.processor->getBusArrangement(kInput, 0, arr), kResultOk);
    EXPECT_EQ(arr, SpeakerArr::kStereo);

    EXPECT_EQ(inst.controller->getParamStringByValue(kGainId, 0.5, nullptr), kInvalidArgument);
    ParamValue v = 0.25;
    EXPECT_EQ(inst.controller->getParamValueByString(kGainId, nullptr, v), kInvalidArgument);
    EXPECT_EQ(v, 0.25);
    EXPECT_EQ(inst.units->getProgramName(kPresetId, 0, nullptr), kInvalidArgument);
}

} // namespace
} // namespace plugtest
