/*
 * Checks that process() allocates no memory, for both sample sizes. Blocks with different lengths
 * and parameter changes are prepared first, then processed many times inside a counting scope, and
 * the count must be zero.
 */
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "PluginTestSupport.h"

namespace plugtest {
namespace {

using testhost::AudioBlock;

TEST(ProcessAllocations, NoBlockAllocates) {
    if (!testhost::AllocationCountingAvailable())
        GTEST_SKIP() << "the allocator belongs to the sanitizer in this build";

    for (int32 size : {kSample32, kSample64}) {
        SCOPED_TRACE(SizeName(size));
        testhost::ScopedInstance inst =
            testhost::CreateScopedProcessingInstance(TheModule(), size, 512);
        ASSERT_TRUE(inst);

        // Every kind of block, built before counting starts.
        std::vector<std::unique_ptr<AudioBlock>> blocks;
        // Lengths run from 64 to 448 frames, and the last block has 0. Block 3 turns bypass on and
        // block 4 turns it off, so every round crosses both switches.
        for (int k = 0; k < 8; ++k) {
            auto block = std::make_unique<AudioBlock>(size, k == 7 ? 0 : 64 + 64 * k);
            block->FillIn([k](int ch, int i) { return 0.001 * i * (k + 1) - ch; });
            if (k % 2 == 0)
                block->changes.Add(kGainId, {0.1 * k, 0.9 - 0.1 * k});
            if (k == 3)
                block->changes.Add(kBypassId, {1.0});
            if (k == 4)
                block->changes.Add(kBypassId, {0.0});
            if (k == 5)
                block->changes.Add(kPresetId, {0.5});
            if (k == 6)
                block->MakeInPlace();
            // Called once ahead of the count, so that any setup done on first use stays out of it.
            block->Data();
            blocks.push_back(std::move(block));
        }
        // Longer than the 512 frames the instance was created with.
        AudioBlock longBlock(size, 1300);
        longBlock.changes.Add(kGainId, {0.7});

        size_t allocations = 0;
        {
            testhost::AllocationScope scope;
            for (int round = 0; round < 1000; ++round)
                for (auto& block : blocks)
                    inst.processor->process(block->Data());
            for (int round = 0; round < 50; ++round)
                inst.processor->process(longBlock.Data());
            // Read inside the scope but checked after it, so the test framework's own allocations
            // cannot count.
            allocations = scope.Allocations();
        }
        EXPECT_EQ(allocations, 0u);
    }
}

} // namespace
} // namespace plugtest
