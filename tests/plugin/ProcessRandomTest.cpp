/*
 * Plays 4800 random blocks through one plug-in instance and one GainModel and requires exact
 * equality for each output sample. Twelve segments alternate the sample size and redraw the
 * maximum block length, while the model is carried over without a reset, so the gain, bypass and
 * glide must survive reconfiguration. Each block's points go into the model before the block is
 * processed, because they hold from its first frame.
 */
#include <gtest/gtest.h>

#include <random>

#include "PluginTestSupport.h"

namespace plugtest {
namespace {

using testhost::AudioBlock;

// Thousands of blocks of random length with random automation and bus activation, in both
// sample sizes, each sample compared bit for bit with the plain model.
TEST(ProcessRandomized, MatchesThePlainModelBitForBit) {
    // The fixed seed repeats the same draws from run to run with the same standard library.
    std::mt19937 rng(20240611);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<>(lo, hi)(rng);
    };
    auto chance = [&](double p) { return uniform(0.0, 1.0) < p; };
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(rng); };
    // Automation values, with the boundaries that matter more often than chance would give.
    auto value = [&] {
        // Bypass turns on above 0.5, so 0.5 and 0.5000001 fall on either side; 0.99 loads the
        // preset and 1.0 does not.
        const double special[] = {0.0, 0.5, 1.0, 0.99, 0.5000001};
        return chance(0.2) ? special[pick(0, 4)] : uniform(0.0, 1.0);
    };

    testhost::ScopedInstance inst(testhost::CreateInitializedInstance(TheModule()),
                                  testhost::Teardown::kDeactivateAndTerminate);
    ASSERT_TRUE(inst);
    testhost::ActivateMainBuses(inst);
    GainModel model;
    long blocks = 0, frames = 0;

    for (int segment = 0; segment < 12; ++segment) {
        const int32 size = segment % 2 ? kSample64 : kSample32;
        const int maxBlock = pick(1, 1024);
        ASSERT_EQ(testhost::Reconfigure(inst, size, maxBlock), kResultOk);
        bool outputActive = true;
        inst.component->activateBus(kAudio, kOutput, 0, true);

        for (int b = 0; b < 400; ++b, ++blocks) {
            const int n = chance(0.05) ? 0 : pick(1, maxBlock);
            frames += n;
            AudioBlock block(size, n);
            block.FillIn([&](int, int) { return uniform(-2.0, 2.0); });
            // Out of reach of a processed sample: inputs within 2.0 times the largest gain, about
            // 3.98, stay below 7.97 in magnitude.
            block.FillOut(-9.0);

            if (chance(0.1)) {
                outputActive = !outputActive;
                inst.component->activateBus(kAudio, kOutput, 0, outputActive);
            }

            const int nQueues = pick(0, 3);
            for (int q = 0; q < nQueues; ++q) {
                const int kind = pick(0, 2);
                const ParamID id = kind == 0 ? kGainId : kind == 1 ? kBypassId : kPresetId;
                testhost::ParamQueue& queue = block.changes.Add(id);
                double last = 0.0;
                // Positions are random and play no part: the value added last wins, so points 0.2,
                // 0.9, 0.4 leave 0.4. The max keeps the range valid when n is 0.
                for (int p = pick(1, 3); p > 0; --p)
                    queue.Point(pick(0, std::max(n - 1, 0)), last = value());
                if (id == kGainId)
                    model.SetGainNormalized(last);
                else if (id == kBypassId)
                    model.bypass = last > 0.5;
                else if (last < 1.0)
                    model.LoadPreset0();
            }

            ASSERT_EQ(inst.processor->process(block.Data()), kResultOk);
            for (int i = 0; i < n; ++i) {
                // The glide moves on while the output bus is inactive; only bypass holds it.
                if (!model.bypass)
                    model.Tick();
                for (int ch = 0; ch < 2; ++ch) {
                    const double x = block.In(ch, i);
                    const double expected = !outputActive ? -9.0
                                            : model.bypass
                                                ? x
                                                : GainModel::Sample(size, x, model.current);
                    ASSERT_EQ(block.Out(ch, i), expected) << "segment " << segment << " block " << b
                                                          << " frame " << i << " ch " << ch;
                }
            }
        }
    }
    EXPECT_GT(blocks, 4000);
    // Unlike the block count, this total depends on the random lengths.
    EXPECT_GT(frames, 1000000);
}

} // namespace
} // namespace plugtest
