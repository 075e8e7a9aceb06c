#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "PluginTestSupport.h"

namespace plugtest {
namespace {

// The host's main thread reads and writes values while its audio thread processes blocks
// that automate the same values. Run under ThreadSanitizer this shows the accesses are safe;
// in any build, every value read back is one that was written, never a torn mix.
TEST(ProcessConcurrency, ControllerCallsDuringProcessing) {
    for (int32 size : {kSample32, kSample64}) {
        testhost::ScopedInstance inst =
            testhost::CreateScopedProcessingInstance(TheModule(), size, 256);
        ASSERT_TRUE(inst);
        std::atomic<bool> stop{false};
        std::atomic<int> blocks{0};

        std::thread audio([&] {
            testhost::AudioBlock block(size, 256);
            block.FillIn(0.5);
            for (int b = 0; !stop.load(); ++b) {
                block.changes.Clear();
                block.changes.Add(kGainId, {b % 2 ? 0.0 : 1.0});
                block.changes.Add(kBypassId, {b % 3 ? 0.0 : 1.0});
                inst.processor->process(block.Data());
                ++blocks;
            }
        });
        while (blocks.load() == 0)
            std::this_thread::yield();

        bool allKnown = true;
        for (int i = 0; i < 20000; ++i) {
            inst.controller->setParamNormalized(kGainId, i % 2 ? 0.25 : 0.75);
            const double g = inst.controller->getParamNormalized(kGainId);
            const double b = inst.controller->getParamNormalized(kBypassId);
            allKnown = allKnown && (g == 0.0 || g == 1.0 || g == 0.25 || g == 0.75) &&
                       (b == 0.0 || b == 1.0);
            if (i % 1000 == 0) {
                testhost::TestStream stream;
                inst.controller->getState(&stream);
            }
        }
        const int blocksDuring = blocks.load();
        stop = true;
        audio.join();
        EXPECT_TRUE(allKnown);
        EXPECT_GT(blocksDuring, 1);
    }
}

} // namespace
} // namespace plugtest
