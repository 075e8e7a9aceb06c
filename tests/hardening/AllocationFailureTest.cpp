// Instance creation under memory exhaustion: each allocation of one createInstance is refused in
// turn. A refusal hits whatever allocates in the process, so this has an executable of its own.

#include <gtest/gtest.h>

#include <new>

#include "AllocationCounter.h"
#include "TestHost.h"

namespace {

using namespace Steinberg;

struct Attempt {
    bool refused = false; // the chosen allocation was reached
    bool threwBadAlloc = false;
    tresult result = kResultFalse;
    long outstanding = 0;
};

Attempt CreateRefusing(const testhost::Module& module, size_t index) {
    Attempt a;
    Vst::IComponent* component = nullptr;
    {
        testhost::AllocationScope scope;
        {
            testhost::AllocationFailure failure(index);
            try {
                a.result = module.Factory()->createInstance(module.ClassId(), Vst::IComponent::iid,
                                                            reinterpret_cast<void**>(&component));
            } catch (const std::bad_alloc&) {
                a.threwBadAlloc = true;
            }
            a.refused = failure.Happened();
        }
        if (component)
            component->release();
        a.outstanding = scope.Outstanding();
    }
    return a;
}

TEST(AllocationFailure, EveryRefusedAllocationFailsTheCreationAndFreesEverything) {
    if (!testhost::AllocationCountingAvailable())
        GTEST_SKIP() << "the allocator belongs to the sanitizer in this build";
    testhost::Module module;
    // Decoded images stay cached for the module's life; the first instance decodes them.
    ASSERT_TRUE(testhost::CreateInstance(module));

    size_t index = 0;
    for (; index < 100000; ++index) {
        SCOPED_TRACE(testing::Message() << "allocation " << index << " refused");
        const Attempt a = CreateRefusing(module, index);
        EXPECT_EQ(a.outstanding, 0) << "allocations left behind";
        if (!a.refused) {
            EXPECT_EQ(a.result, kResultOk);
            break;
        }
        EXPECT_TRUE(a.threwBadAlloc) << "the creation went on without the allocation";
        if (HasFailure())
            break;
    }
    ASSERT_GT(index, 0u);
}

} // namespace
