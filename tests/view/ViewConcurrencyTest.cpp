/*
 * Changes the gain from a second thread through the audio processor while this thread runs the
 * editor's loop, then checks that the last value is the one on screen.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ProcessHelpers.h"
#include "ViewTestSupport.h"

using namespace Steinberg;
using namespace view_test;

namespace {

using ViewConcurrency = ViewTest;

// Automation pushes values to the controls on the audio thread while the host's main thread
// ticks, draws and presents.
TEST_F(ViewConcurrency, AutomationOnTheAudioThreadWhileTheEditorDraws) {
    auto e = OpenEditor();
    ASSERT_TRUE(e);
    ASSERT_EQ(testhost::StartProcessing(e->inst, Vst::kSample32, 64), kResultOk);

    std::atomic<bool> done{false};
    std::thread audio([&] {
        testhost::AudioBlock block(Vst::kSample32, 64);
        block.FillIn(0.5);
        for (int i = 0; i <= 300; ++i) {
            block.changes.Clear();
            // Sweeps from 0 to 1 in steps of 0.05, starting over after 21 blocks. Block 300 breaks
            // the pattern with 0.75, which the final picture must show.
            block.changes.Add(testhost::kGainId, {i == 300 ? 0.75 : (i % 21) / 20.0});
            e->inst.processor->process(block.Data());
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        done = true;
    });
    while (!done)
        e->loop.Run(1, 2);
    // Joined first, so that no block is being processed when the component is deactivated.
    audio.join();
    EXPECT_TRUE(ShowsPicture(*e, ReferencePicture(0.75)));
    e->inst.component->setActive(false);
}

} // namespace
