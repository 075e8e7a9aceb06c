/*
 * Opens the editor inside a parent window on an X display and compares what is on screen with
 * reference pictures for given gain values. The tests differ in what brings the picture there:
 * opening, automation through the processor, no run loop at all, or timer ticks without any report
 * that the X connection is readable.
 */
#include <gtest/gtest.h>

#include "ProcessHelpers.h"
#include "ViewTestSupport.h"

using namespace Steinberg;
using namespace view_test;

namespace {

using ViewEditor = ViewTest;

TEST_F(ViewEditor, OpensAnEmbeddedChildThatShowsTheBackBuffer) {
    auto e = OpenEditor();
    ASSERT_TRUE(e);
    const unsigned long child = Child(*e);
    ASSERT_NE(child, 0u);
    int x = 0, y = 0, w = 0, h = 0, px = 0, py = 0, pw = 0, ph = 0;
    ASSERT_TRUE(display->Geometry(child, &x, &y, &w, &h));
    ASSERT_TRUE(display->Geometry(e->parent, &px, &py, &pw, &ph));
    EXPECT_EQ(w, kEditorW);
    EXPECT_EQ(h, kEditorH);
    EXPECT_EQ(x, px);
    EXPECT_EQ(y, py);
    EXPECT_TRUE(e->loop.RunUntil([&] { return display->Viewable(child); }));
    // 99 makes sure that the version of 0 expected below was really read from the window.
    unsigned long version = 99, flags = 0;
    ASSERT_TRUE(display->XEmbedInfo(child, &version, &flags));
    EXPECT_EQ(version, 0u);
    EXPECT_EQ(flags & 1u, 1u) << "XEMBED_MAPPED";

    ASSERT_EQ(e->loop.TimerCount(), 1u);
    EXPECT_EQ(e->loop.Interval(), 40u);
    EXPECT_EQ(e->loop.EventHandlerCount(), 1u);

    EXPECT_TRUE(ShowsPicture(*e, ReferencePicture(0.5)));
}

TEST_F(ViewEditor, AutomationMovesTheKnobAndTheCaptionOnScreen) {
    auto e = OpenEditor();
    ASSERT_TRUE(e);
    const testhost::RgbImage before = ReferencePicture(0.5), after = ReferencePicture(1.0);
    ASSERT_TRUE(ShowsPicture(*e, before));
    // The two pictures differ in the knob's frame and in the caption below it.
    ASSERT_FALSE(SameInRect(before, after, kKnobL, kKnobT, kKnobL + kKnobSize, kKnobT + kKnobSize));
    // The caption strip lies 14 to 28 pixels under the knob's frame. If the pictures were alike in
    // either place, the final check could pass without that part being redrawn.
    ASSERT_FALSE(SameInRect(before, after, kKnobL, kKnobT + kKnobSize + 14, kKnobL + kKnobSize,
                            kKnobT + kKnobSize + 28));

    ASSERT_EQ(testhost::StartProcessing(e->inst, Vst::kSample32, 64), kResultOk);
    testhost::AudioBlock block(Vst::kSample32, 64);
    block.FillIn(0.5);
    // The value comes in with the audio block alone; the controller is not called, so the editor
    // must pick it up from the processor.
    block.changes.Add(testhost::kGainId, {1.0});
    ASSERT_EQ(e->inst.processor->process(block.Data()), kResultOk);

    EXPECT_TRUE(ShowsPicture(*e, after));
    e->inst.component->setActive(false);
}

TEST_F(ViewEditor, WithoutARunLoopTheFirstPictureStillShows) {
    auto e = OpenEditor(false);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->loop.Registrations(), 0);
    const unsigned long child = Child(*e);
    ASSERT_NE(child, 0u);
    // Read straight from the window, since nothing is registered that could draw it later.
    EXPECT_EQ(display->Read(child), ReferencePicture(0.5));
}

// Some hosts never report the X connection as readable: the ticks alone must keep the editor
// drawing and answering the mouse.
TEST_F(ViewEditor, TicksAloneDrawAndAnswerTheMouse) {
    auto e = OpenEditor();
    ASSERT_TRUE(e);
    e->loop.reportReadable = false;
    ASSERT_TRUE(ShowsPicture(*e, ReferencePicture(0.5)));

    const unsigned long child = Child(*e);
    display->MoveTo(child, KnobCenterX11X(), KnobCenterX11Y());
    display->Press(1);
    // Four moves of 36 pixels make 144 upward. At 72 pixels per knob height and a gearing of 4
    // that is 144 / 72 / 4 = 0.5, which takes the gain from 0.5 to 1.
    for (int i = 1; i <= 4; ++i)
        display->MoveTo(child, KnobCenterX11X(), KnobCenterX11Y() - 36 * i);
    display->Release(1);
    // Waits for the end of the gesture, which comes last, so the checks below see the whole drag.
    ASSERT_TRUE(e->loop.RunUntil([&] { return e->handler.Count(Handler::kEnd) == 1; }));
    EXPECT_EQ(e->handler.Count(Handler::kBegin), 1);
    EXPECT_DOUBLE_EQ(e->inst.controller->getParamNormalized(0), 1.0);
    EXPECT_TRUE(ShowsPicture(*e, ReferencePicture(1.0)));
}

} // namespace
