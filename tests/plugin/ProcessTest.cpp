/*
 * Checks ordinary processing in both sample sizes: the gain's glide, automation points, bypass,
 * presets, bus changes and buffer use. The fixture pairs an instance with a GainModel that must be
 * kept in step: a test changes the model by hand to match the points it sends, then the run
 * helpers process a block and compare its samples exactly. Points hold from the first frame of
 * their block, so the model is set before the run, and it ticks once per frame unless bypassed.
 */
#include <gtest/gtest.h>

#include "PluginTestSupport.h"
#include "pluginterfaces/vst/vstspeaker.h"

namespace plugtest {
namespace {

using testhost::AudioBlock;

constexpr int kMax = 512;
constexpr double kSentinel = -7.5;

// Channel 0 stays in 0.3 to 0.3096 and channel 1 in -0.7 to -0.6904, so mixed-up channels show
// and, at a gain of at most 3.98, no sample comes near the sentinel.
double TestSignal(int ch, int i) {
    return (ch == 0 ? 0.3 : -0.7) + 0.0001 * (i % 97);
}

// The test signal as the block's buffers hold it.
double Stored(int32 size, int ch, int i) {
    // A float cannot hold 0.3 exactly, so 32-bit expectations must be rounded the same way.
    const double v = TestSignal(ch, i);
    return size == kSample64 ? v : static_cast<double>(static_cast<float>(v));
}

// A processing instance, one per sample size, with the reference model beside it.
class Process : public ::testing::TestWithParam<int32> {
protected:
    void SetUp() override {
        size = GetParam();
        inst = testhost::CreateScopedProcessingInstance(TheModule(), size, kMax);
        ASSERT_TRUE(inst);
    }

    // Processes the block and checks every output sample against the model, which it advances.
    void RunChecked(AudioBlock& block, bool outputActive = true) {
        ASSERT_EQ(inst.processor->process(block.Data()), kResultOk);
        const int n = block.Frames();
        for (int i = 0; i < n; ++i) {
            if (!model.bypass)
                model.Tick();
            for (int ch = 0; ch < block.OutChannels(); ++ch) {
                double expected = kSentinel;
                if (outputActive && ch >= block.InChannels())
                    expected = 0.0;
                else if (outputActive)
                    expected = model.bypass
                                   ? block.In(ch, i)
                                   : GainModel::Sample(size, block.In(ch, i), model.current);
                ASSERT_EQ(block.Out(ch, i), expected) << "frame " << i << " channel " << ch;
            }
        }
    }

    // Sends a stereo block, with points filled in by the callback when one is given; an empty
    // std::function tests false and means none.
    void Run(int frames, std::function<void(testhost::ParamChanges&)> points = {}) {
        AudioBlock block(size, frames);
        block.FillIn(TestSignal);
        block.FillOut(kSentinel);
        if (points)
            points(block.changes);
        RunChecked(block);
    }

    int32 size = kSample64;
    testhost::ScopedInstance inst;
    GainModel model;
};

TEST_P(Process, FadesInFromSilence) {
    const std::vector<double> out = testhost::RunConstant(inst, size, 5000, kMax);
    std::vector<double> expected;
    for (int i = 0; i < 5000; ++i) {
        model.Tick();
        expected.push_back(GainModel::Sample(size, 1.0, model.current));
    }
    ASSERT_EQ(out, expected);
    if (size == kSample64) {
        // Each step covers a thousandth of the distance to the target: 0 + 0.001 * 1 = 0.001, then
        // 0.001 + 0.001 * 0.999 = 0.001999. Rounding to float would change these digits, hence the
        // check for 64-bit only.
        EXPECT_EQ(out[0], 0.0010000000000000009);
        EXPECT_EQ(out[1], 0.0019990000000000016);
    }
    // After n ticks the gain is 1 - 0.999^n. It passes 0.5 at 693 ticks, which is index 692, and
    // 0.99 at 4603 ticks, index 4602.
    EXPECT_LT(out[691], 0.5);
    EXPECT_GT(out[692], 0.5);
    EXPECT_NEAR(out[692], 0.5001, 1e-4);
    EXPECT_LT(out[4601], 0.99);
    EXPECT_GE(out[4602], 0.99);
}

TEST_P(Process, LastPointOfAQueueTakesTheWholeBlock) {
    Run(100);
    // The model skips the 0.0 and 1.0 of the queue below and takes its last value; 0.75 is (0.75 -
    // 0.5) * 24 = 6 dB.
    model.SetGainNormalized(0.75);
    EXPECT_EQ(model.gainDb, 6.0);
    Run(100, [](auto& c) { c.Add(kGainId, {0.0, 1.0, 0.75}); });
    Run(100);
    EXPECT_EQ(GainNormalized(inst), 0.75);
}

TEST_P(Process, GainPointsMapToDecibels) {
    // The ends of the range are +12 dB and -12 dB: 10^(12/20) = 3.98 and 10^(-12/20) = 0.251.
    const std::pair<double, double> cases[] = {
        {1.0, 3.981071705534863}, {0.0, 0.2511886431509649}, {0.5, 1.0}};
    for (const auto& [v, amp] : cases) {
        model.SetGainNormalized(v);
        EXPECT_EQ(model.target, amp);
        // v is copied under its own name because C++17 lambdas cannot capture a structured binding
        // directly.
        Run(64, [v = v](auto& c) { c.Add(kGainId, {v}); });
    }
}

TEST_P(Process, BypassAboveOneHalfCopiesExactlyAndHoldsTheSmoother) {
    Run(200);
    Run(200, [](auto& c) { c.Add(kBypassId, {0.5}); });
    EXPECT_FALSE(Bypassed(inst));

    model.bypass = true;
    Run(300, [](auto& c) { c.Add(kBypassId, {0.5000001}); });
    EXPECT_TRUE(Bypassed(inst));
    Run(300);
    // A Gain change while bypassed only moves the target.
    model.SetGainNormalized(1.0);
    Run(300, [](auto& c) { c.Add(kGainId, {1.0}); });
    Run(300, [](auto& c) { c.Add(kBypassId, {1.0}); });

    // The 1200 bypassed frames did not tick the model, so the gain goes on from where it stopped,
    // now towards the new target.
    model.bypass = false;
    Run(300, [](auto& c) { c.Add(kBypassId, {0.0}); });
    Run(300);
}

TEST_P(Process, PresetPoints) {
    model.SetGainNormalized(1.0);
    Run(64, [](auto& c) { c.Add(kGainId, {1.0}); });
    // A preset value of 1.0 loads nothing, while 0.99 below still loads the preset and returns the
    // Gain to 0.5.
    Run(64, [](auto& c) { c.Add(kPresetId, {1.0}); });
    EXPECT_EQ(GainNormalized(inst), 1.0);
    model.LoadPreset0();
    Run(64, [](auto& c) { c.Add(kPresetId, {0.99}); });
    Run(64);
    EXPECT_EQ(GainNormalized(inst), 0.5);

    // Queues apply in the host's order.
    Run(64, [](auto& c) {
        c.Add(kGainId, {0.0});
        c.Add(kPresetId, {0.3});
    });
    EXPECT_EQ(GainNormalized(inst), 0.5);
    model.SetGainNormalized(0.0);
    Run(64, [](auto& c) {
        c.Add(kPresetId, {0.3});
        c.Add(kGainId, {0.0});
    });
    Run(64);
}

TEST_P(Process, QueuesThatSayNothingChangeNothing) {
    Run(64, [](auto& c) {
        // In turn: a null queue, one without points, one whose reads fail, and two ids that move
        // nothing. The model is left alone, so a stray effect on Gain or bypass fails the run.
        c.AddNullQueue();
        c.Add(kGainId);
        c.Add(kGainId, {1.0}).FailReads();
        c.Add(12345, {1.0});
        c.Add(1, {1.0});
    });
    EXPECT_EQ(GainNormalized(inst), 0.5);
    Run(64);
}

TEST_P(Process, ZeroFrameBlockAppliesPointsAndTouchesNoAudio) {
    Run(100);
    // The buffers hold 16 frames though the block reports 0, so a write despite the zero length is
    // visible.
    AudioBlock block(size, 16);
    block.FillIn(TestSignal);
    block.FillOut(kSentinel);
    block.SetNumSamples(0);
    block.changes.Add(kGainId, {0.0});
    ASSERT_EQ(inst.processor->process(block.Data()), kResultOk);
    model.SetGainNormalized(0.0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(block.Out(0, i), kSentinel);
        EXPECT_EQ(block.Out(1, i), kSentinel);
        EXPECT_EQ(block.In(0, i), Stored(size, 0, i));
    }
    // Only the target moved; the glide resumes at its 101st step.
    Run(100);
}

TEST_P(Process, FlushCallAppliesItsPoints) {
    AudioBlock block(size, 0);
    block.DropInputs();
    block.DropOutputs();
    block.changes.Add(kGainId, {0.25});
    EXPECT_EQ(inst.processor->process(block.Data()), kResultOk);
    model.SetGainNormalized(0.25);
    EXPECT_EQ(GainNormalized(inst), 0.25);
    Run(200);
}

TEST_P(Process, MonoProcessesChannelZeroAndStepsOncePerFrame) {
    using namespace SpeakerArr;
    SpeakerArrangement in = kMono, out = kMono;
    inst.component->setActive(false);
    ASSERT_EQ(inst.processor->setBusArrangements(&in, 1, &out, 1), kResultOk);
    testhost::ActivateMainBuses(inst);
    inst.component->setActive(true);
    for (int b = 0; b < 3; ++b) {
        AudioBlock block(size, 300, 1, 1);
        block.FillIn(TestSignal);
        block.FillOut(kSentinel);
        RunChecked(block);
    }
    // The arrangement is still mono, yet both channels of this block are expected to be processed,
    // so the block's own channel count decides.
    Run(300);
}

// A host activates its buses once; new arrangements must not switch them off (or on).
TEST_P(Process, NewArrangementsKeepEachBusActiveState) {
    using namespace SpeakerArr;
    for (bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        inst.component->setActive(false);
        // Bus state is set once per round, before the arrangements change, and not repeated, so
        // RunChecked sees whether it survived.
        testhost::ActivateMainBuses(inst, active, active);
        for (SpeakerArrangement arr : {kMono, kStereo}) {
            SpeakerArrangement in = arr, out = arr;
            ASSERT_EQ(inst.processor->setBusArrangements(&in, 1, &out, 1), kResultOk);
            ProcessSetup setup = testhost::MakeSetup(size, kMax);
            ASSERT_EQ(inst.processor->setupProcessing(setup), kResultOk);
            inst.component->setActive(true);
            const int nCh = arr == kMono ? 1 : 2;
            AudioBlock block(size, 300, nCh, nCh);
            block.FillIn(TestSignal);
            block.FillOut(kSentinel);
            RunChecked(block, active);
            inst.component->setActive(false);
        }
    }
    testhost::ActivateMainBuses(inst);
    inst.component->setActive(true);
}

TEST_P(Process, SetUpAndActivationKeepTheBypass) {
    Run(100);
    model.bypass = true;
    Run(100, [](auto& c) { c.Add(kBypassId, {1.0}); });
    // The bypass point is not sent again here, so each run depends on the stored state.
    for (int32 maxBlock : {kMax, 128}) {
        ASSERT_EQ(testhost::Reconfigure(inst, size, maxBlock), kResultOk);
        inst.component->setActive(false);
        inst.component->setActive(true);
        EXPECT_TRUE(Bypassed(inst));
        Run(100);
    }
    testhost::TestStream saved;
    ASSERT_EQ(inst.controller->getState(&saved), kResultOk);
    EXPECT_EQ(testhost::BypassWordOf(saved.bytes), 1);
}

// A host may call initialize again while the instance plays: the refusal leaves the Gain, its
// glide and the bypass as they were.
TEST_P(Process, ARefusedInitializeChangesNothing) {
    model.SetGainNormalized(0.75);
    // After 300 frames the gain is still far from its target, so a restart would show in the next
    // samples.
    Run(300, [](auto& c) { c.Add(kGainId, {0.75}); });
    ASSERT_EQ(inst.component->initialize(testhost::HostContext()), kResultFalse);
    EXPECT_EQ(GainNormalized(inst), 0.75);
    Run(300);

    model.bypass = true;
    Run(100, [](auto& c) { c.Add(kBypassId, {1.0}); });
    ASSERT_EQ(inst.component->initialize(nullptr), kResultFalse);
    EXPECT_TRUE(Bypassed(inst));
    EXPECT_EQ(GainNormalized(inst), 0.75);
    Run(100);
    model.bypass = false;
    Run(300, [](auto& c) { c.Add(kBypassId, {0.0}); });
}

TEST_P(Process, InactiveOutputBusIsNotWrittenButTheGainMoves) {
    Run(100);
    inst.component->activateBus(kAudio, kOutput, 0, false);
    for (bool bypass : {false, true}) {
        AudioBlock block(size, 300);
        block.FillIn(TestSignal);
        block.FillOut(kSentinel);
        if (bypass)
            block.changes.Add(kBypassId, {1.0});
        // The first round ticks the model though nothing is written; the second holds it.
        model.bypass = bypass;
        RunChecked(block, false);
    }
    inst.component->activateBus(kAudio, kOutput, 0, true);
    model.bypass = false;
    Run(0, [](auto& c) { c.Add(kBypassId, {0.0}); });
    Run(300);
}

TEST_P(Process, InPlaceBuffersGiveTheSameSamples) {
    Run(100);
    AudioBlock block(size, 300);
    block.FillIn(TestSignal);
    block.MakeInPlace();
    ASSERT_EQ(inst.processor->process(block.Data()), kResultOk);
    // The input has been overwritten by now, so the expected samples come from the generator;
    // RunChecked, which reads the inputs after processing, would not do.
    for (int i = 0; i < 300; ++i) {
        model.Tick();
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ(block.Out(ch, i),
                      GainModel::Sample(size, Stored(size, ch, i), model.current));
    }
}

TEST_P(Process, OutOfPlaceBlocksNeverWriteTheInputs) {
    for (double bypass : {0.0, 1.0}) {
        AudioBlock block(size, 300);
        block.FillIn(TestSignal);
        block.changes.Add(kBypassId, {bypass});
        ASSERT_EQ(inst.processor->process(block.Data()), kResultOk);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 300; ++i)
                ASSERT_EQ(block.In(ch, i), Stored(size, ch, i));
    }
}

TEST_P(Process, SetUpAndActivationDoNotRestartTheFadeIn) {
    Run(1000);
    // Covers a repeated identical set-up as well as a smaller one; the model keeps its glide
    // throughout.
    for (int32 maxBlock : {kMax, kMax, 128}) {
        ASSERT_EQ(testhost::Reconfigure(inst, size, maxBlock), kResultOk);
        inst.component->setActive(false);
        inst.component->setActive(true);
        Run(100);
    }
}

TEST_P(Process, SetUpRejectsOtherSampleSizesAndKeepsThePath) {
    // 2 is neither of the sample size constants, kSample32 (0) and kSample64 (1).
    ProcessSetup bad = testhost::MakeSetup(2, kMax);
    EXPECT_EQ(inst.processor->setupProcessing(bad), kResultFalse);
    Run(200);
}

INSTANTIATE_TEST_SUITE_P(BothSizes, Process, ::testing::Values(kSample32, kSample64), SizeCaseName);

} // namespace
} // namespace plugtest
