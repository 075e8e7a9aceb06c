#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/editor/EditorTestSupport.h"

using namespace editor_test;

// Values pushed from another thread while the main thread ticks and draws: once the pushes stop,
// the redraws that follow end on the last value, however the two threads interleaved.
TEST(EditorConcurrency, LastPushedValueIsAlwaysDrawn) {
    for (int round = 0; round < 20; ++round) {
        Layout l;
        l.DrawAll();
        std::atomic<bool> done{false};
        const int pushes = 2000 + round;
        std::thread pusher([&] {
            for (int i = 0; i < pushes; ++i) {
                WDL_MutexLock lock(l.plug->Mutex());
                l.plug->GetParam(0)->Set(-12.0 + (i % 241) * 0.1);
                PushParamToEditor(l.plug.get(), 0);
            }
            done.store(true);
        });
        while (!done.load()) {
            IRECT area;
            if (l.gfx->IsDirty(&area))
                l.gfx->Draw(&area);
        }
        pusher.join();
        for (int pass = 0; pass < 3; ++pass) {
            IRECT area;
            if (l.gfx->IsDirty(&area))
                l.gfx->Draw(&area);
        }
        IRECT area;
        EXPECT_FALSE(l.gfx->IsDirty(&area));
        const double last = l.plug->GetParam(0)->GetNormalizedValue();
        EXPECT_EQ(l.Knob()->GetValue(), last);
        EXPECT_EQ(l.KnobFrameShown(), FrameForValue(kKnobFrames, last));
    }
}
