/*
 * Feeds identical random 32-bit blocks to two Sorvel objects, one using its own 32-bit hook and
 * one sent down the base class's road, and requires equal samples and equal smoother state after
 * each block. The random choices are drawn once per round and applied to both blocks, since the
 * comparison holds only while both objects have seen the same history.
 */
#include <gtest/gtest.h>

#include <random>

#include "ProcessHelpers.h"
#include "plugin/Sorvel.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using testhost::AudioBlock;

// The plug-in with its 32-bit hook taken away: the kit's widen, process, round road.
class ThreePassSorvel : public Sorvel {
public:
    // The qualified call skips virtual dispatch, so the base version runs and not Sorvel's
    // override.
    void ProcessAudioBlock32(float** inputs, float** outputs, int nFrames) override {
        IPlugBase::ProcessAudioBlock32(inputs, outputs, nFrames);
    }
};

void Start(Sorvel& plug, int32 maxBlock) {
    ASSERT_EQ(plug.initialize(nullptr), kResultOk);
    ProcessSetup setup = testhost::MakeSetup(kSample32, maxBlock);
    ASSERT_EQ(plug.setupProcessing(setup), kResultOk);
    testhost::ActivateMainBuses(plug);
    plug.setActive(true);
}

// The single pass over the host's floats and the three-pass road give the same samples and
// leave the smoother in the same state, block after block.
TEST(ProcessPaths, SinglePassMatchesTheThreePassRoadBitForBit) {
    auto* single = new Sorvel();
    auto* threePass = new ThreePassSorvel();
    Start(*single, 512);
    Start(*threePass, 512);

    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(rng); };
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<>(lo, hi)(rng);
    };
    for (int b = 0; b < 2000; ++b) {
        // Lengths run from empty to beyond the 512-frame set-up; 700 frames exceed it by 188.
        const int n = pick(0, 700);
        const int inChannels = pick(0, 9) == 0 ? 1 : 2;
        AudioBlock blocks[2] = {AudioBlock(kSample32, n, inChannels, 2),
                                AudioBlock(kSample32, n, inChannels, 2)};
        const bool inPlace = inChannels == 2 && pick(0, 3) == 0;
        const int gainPoint = pick(0, 2);
        const double gain = uniform(0.0, 1.0);
        const bool bypassPoint = pick(0, 15) == 0;
        const double bypass = pick(0, 1);
        for (AudioBlock& block : blocks) {
            // Seeding with the block number inside the loop gives both blocks the same samples
            // without disturbing rng.
            std::mt19937 signal(static_cast<unsigned>(b));
            block.FillIn([&](int, int) { return std::uniform_real_distribution<>(-4, 4)(signal); });
            block.FillOut(-3.0);
            if (inPlace)
                block.MakeInPlace();
            if (gainPoint == 0)
                block.changes.Add(testhost::kGainId, {gain});
            if (bypassPoint)
                block.changes.Add(testhost::kBypassId, {bypass});
        }
        ASSERT_EQ(single->process(blocks[0].Data()), kResultOk);
        ASSERT_EQ(threePass->process(blocks[1].Data()), kResultOk);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(blocks[0].Out(ch, i), blocks[1].Out(ch, i))
                    << "block " << b << " channel " << ch << " frame " << i;
        // Also catches a drift that no sample shows yet, as in a bypassed or empty block.
        ASSERT_EQ(single->GainSmoother().GetCurrent(), threePass->GainSmoother().GetCurrent());
    }

    // The cast gives the braced list a single element type. Deactivation, termination and release
    // go in this order, the last ending the ownership taken with new.
    for (Sorvel* plug : {single, static_cast<Sorvel*>(threePass)}) {
        plug->setActive(false);
        plug->terminate();
        plug->release();
    }
}

} // namespace
