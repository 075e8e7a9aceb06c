/*
 * Follows the redraw cycle: a tick asks the surface for its dirty area, and a draw paints the
 * controls concerned and presents the result. Counting controls turn draws and idle calls into
 * numbers, while the full layout shows the same cycle on the real knob and caption. A changed
 * value pushed to a control leaves a redraw pending and takes two draws to settle; a bare dirty
 * mark takes one. Ticks have effects of their own, so their number and order matter in these
 * tests.
 */
#include <gtest/gtest.h>

#include "tests/editor/EditorTestSupport.h"

using namespace editor_test;

namespace {

const IRECT kKnobRect(kKnobX, kKnobY, kKnobX + kKnobW, kKnobY + kKnobFrameH);

// A surface with counting controls only, already bound to its plug-in.
struct Counting {
    // Controls start dirty and are bound to parameter 0. The surface deletes them, so the pointers
    // kept in controls are valid only while it lives.
    explicit Counting(std::vector<IRECT> rects) {
        gfx = new TestGraphics(&plug, kEditorW, kEditorH, 0);
        for (const IRECT& r : rects) {
            auto* c = new CountingControl(&plug, r, 0);
            gfx->AddControl(c);
            controls.push_back(c);
        }
        plug.BindGraphics(gfx);
    }
    bool Tick(IRECT* area = nullptr) {
        IRECT a;
        // More than a query: a clean call advances the idle counter and may run the controls'
        // OnIdle, so it is made once per tick.
        const bool dirty = gfx->IsDirty(&a);
        if (area)
            *area = a;
        return dirty;
    }
    void Draw(IRECT area) { gfx->Draw(&area); }
    void DrawAll() { Draw(IRECT(0, 0, kEditorW, kEditorH)); }

    FakePlug plug;
    TestGraphics* gfx;
    std::vector<CountingControl*> controls;
};

} // namespace

TEST(EditorRedraw, FirstTickAsksForTheUnionOfTheDirtyControls) {
    // The empty rectangle must not pull the union to the origin: the left edge stays 10 and the
    // top comes from the third control, 5.
    Counting s({IRECT(10, 20, 30, 40), IRECT(), IRECT(25, 5, 50, 35)});
    IRECT area;
    EXPECT_TRUE(s.Tick(&area));
    EXPECT_EQ(area, IRECT(10, 5, 50, 40));

    Layout l;
    EXPECT_EQ(l.Tick(), IRECT(0, 0, kEditorW, kEditorH));
    l.DrawAll();
    EXPECT_EQ(l.Tick(), IRECT());
    l.Knob()->MarkDirty(false);
    l.Caption()->MarkDirty(false);
    // The union runs from the knob's top, 167, to the caption's bottom, 225, and is no wider than
    // the knob.
    EXPECT_EQ(l.Tick(), IRECT(kKnobX, kKnobY, kKnobX + kKnobW, kKnobY + kKnobFrameH + 28));
}

TEST(EditorRedraw, IdleCallsComeOnEverySecondCleanTick) {
    Counting s({IRECT(0, 0, 10, 10), IRECT(20, 0, 30, 10)});
    s.DrawAll();
    // Idle calls fall on clean ticks 2 and 4, when the counter wraps to 0.
    const int expected[] = {0, 1, 1, 2};
    for (int tick = 0; tick < 4; ++tick) {
        EXPECT_FALSE(s.Tick());
        EXPECT_EQ(s.controls[0]->idles, expected[tick]) << "tick " << tick + 1;
        EXPECT_EQ(s.controls[1]->idles, expected[tick]);
    }
    EXPECT_EQ(s.gfx->GetIdleCounter(), 0);

    // A dirty tick resets the count: the next idle calls come at the second clean tick after it.
    EXPECT_FALSE(s.Tick());
    EXPECT_EQ(s.gfx->GetIdleCounter(), 1);
    s.controls[1]->MarkDirty(false);
    EXPECT_TRUE(s.Tick());
    EXPECT_EQ(s.gfx->GetIdleCounter(), 0);
    s.DrawAll();
    // Without the reset, this clean tick would be the second one counted and would already bring
    // the third idle call.
    EXPECT_FALSE(s.Tick());
    EXPECT_EQ(s.controls[0]->idles, 2);
    EXPECT_FALSE(s.Tick());
    EXPECT_EQ(s.controls[0]->idles, 3);
}

TEST(EditorRedraw, StrictDrawDrawsTheControlsMeetingTheAreaAndEveryDirtyOne) {
    Counting s({IRECT(100, 100, 150, 150), IRECT(200, 100, 250, 150), IRECT(300, 200, 350, 250),
                IRECT(0, 0, 454, 286)});
    // This control covers the whole editor, so only its hidden state keeps its draw count at 0.
    s.controls[3]->SetHidden(true);
    s.controls[1]->SetValueFromPlugin(0.2); // the first push only sets the default
    s.DrawAll();
    s.controls[1]->SetValueFromPlugin(0.3);
    s.controls[2]->MarkDirty(false);
    auto draws = [&] {
        std::vector<int> n;
        for (const CountingControl* c : s.controls)
            n.push_back(c->draws);
        return n;
    };
    ASSERT_EQ(draws(), (std::vector<int>{1, 1, 1, 0}));

    // Dirty controls away from the area are drawn with it, never cleaned undrawn; a redraw
    // pending keeps one dirty for the next pass.
    s.Draw(IRECT(90, 90, 160, 160));
    EXPECT_EQ(draws(), (std::vector<int>{2, 2, 2, 0}));
    // The presented area grows to hold the dirty controls drawn outside the request: right edge
    // 350 and bottom 250 come from the third control.
    EXPECT_EQ(s.gfx->lastPresented, IRECT(90, 90, 350, 250));
    EXPECT_FALSE(s.controls[0]->IsDirty());
    // The first draw used up the pending redraw but left the control dirty, which earns it the
    // second draw below.
    EXPECT_TRUE(s.controls[1]->IsDirty());
    EXPECT_FALSE(s.controls[1]->IsRedrawPending());
    EXPECT_FALSE(s.controls[2]->IsDirty());
    // The hidden control ends up clean although it was never drawn.
    EXPECT_FALSE(s.controls[3]->IsDirty());

    // Clean controls away from the area are not drawn.
    s.Draw(IRECT(90, 90, 160, 160));
    EXPECT_EQ(draws(), (std::vector<int>{3, 3, 2, 0}));
    EXPECT_EQ(s.gfx->lastPresented, IRECT(90, 90, 250, 160));
    s.Draw(IRECT(90, 90, 160, 160));
    EXPECT_EQ(draws(), (std::vector<int>{4, 3, 2, 0}));
    EXPECT_EQ(s.gfx->lastPresented, IRECT(90, 90, 160, 160));
    // One full draw and three partial ones, each presented once.
    EXPECT_EQ(s.gfx->presents, 4);

    // Edges: the area's right edge on a control's left edge, or its bottom on the control's top,
    // counts as meeting it; one pixel short does not.
    const struct {
        // On the control's far side the edge is exclusive: an area starting at x = 150 misses the
        // control that ends at 150, while one starting at 149 meets it.
        IRECT area;
        bool drawn;
    } cases[] = {{IRECT(0, 0, 100, 120), true},
                 {IRECT(0, 0, 99, 120), false},
                 {IRECT(0, 0, 120, 100), true},
                 {IRECT(0, 0, 120, 99), false},
                 {IRECT(150, 0, 160, 120), false},
                 {IRECT(149, 149, 160, 160), true},
                 {IRECT(), false}};
    for (const auto& c : cases) {
        // The controls are all clean by now, so a rise in this count can only come from the area
        // meeting the control.
        const int before = s.controls[0]->draws;
        s.Draw(c.area);
        EXPECT_EQ(s.controls[0]->draws - before, c.drawn ? 1 : 0)
            << c.area.L << "," << c.area.T << "," << c.area.R << "," << c.area.B;
    }
}

TEST(EditorRedraw, PushedValueIsDrawnTwiceAndDragValueOnce) {
    Counting s({IRECT(0, 0, 10, 10)});
    CountingControl* c = s.controls[0];
    s.DrawAll();
    ASSERT_EQ(c->draws, 1);

    s.gfx->PushParamValue(0, true, 0.75);
    // The first pass clears the pending redraw and the second the dirty mark, so the count goes
    // from 1 to 3.
    for (int pass = 0; pass < 2; ++pass) {
        IRECT area;
        ASSERT_TRUE(s.Tick(&area));
        s.Draw(area);
    }
    EXPECT_EQ(c->draws, 3);
    EXPECT_FALSE(s.Tick());

    // The same value again marks nothing.
    s.gfx->PushParamValue(0, true, 0.75);
    EXPECT_FALSE(c->IsDirty());

    // With no redraw pending, a single draw is enough to clean the control.
    c->MarkDirty(false);
    IRECT area;
    ASSERT_TRUE(s.Tick(&area));
    s.Draw(area);
    EXPECT_EQ(c->draws, 4);
    EXPECT_FALSE(s.Tick());
}

TEST(EditorRedraw, PlainValuesArePushedNormalizedToEveryBoundControl) {
    Layout l;
    // Stops the fake plug-in from pushing by itself, so the control values come from the explicit
    // pushes below.
    l.plug->pushToEditor = false;
    l.DrawAll();
    // The false flag marks a plain value: (6 + 12) / 24 = 0.75.
    l.gfx->PushParamValue(0, false, 6.0);
    EXPECT_EQ(l.Knob()->GetValue(), 0.75);
    EXPECT_EQ(l.Caption()->GetValue(), 0.75);
    // The background is bound to no parameter and keeps its value.
    EXPECT_EQ(l.gfx->GetControl(0)->GetValue(), 0.0);
    EXPECT_TRUE(l.Knob()->IsRedrawPending());
    // Out of range plain values are limited before normalizing; unknown parameters change
    // nothing.
    l.gfx->PushParamValue(0, false, 40.0);
    // 40 dB is limited to the maximum of 12 dB, which normalizes to 1.0.
    EXPECT_EQ(l.Knob()->GetValue(), 1.0);
    l.gfx->PushParamValue(5, false, 1.0);
    EXPECT_EQ(l.Knob()->GetValue(), 1.0);
}

TEST(EditorRedraw, PushToAFreshControlSetsValueAndDefaultOnly) {
    FakePlug plug;
    CountingControl c(&plug, IRECT(0, 0, 5, 5), 0);
    // A new control is dirty from the start, which would hide whether the push marks it.
    c.MarkClean();
    ASSERT_FALSE(c.IsDirty());
    c.SetValueFromPlugin(0.25);
    EXPECT_EQ(c.GetValue(), 0.25);
    EXPECT_EQ(c.GetDefaultValue(), 0.25);
    EXPECT_FALSE(c.IsDirty());
    EXPECT_FALSE(c.IsRedrawPending());
    // The second push is clamped from 1.5 to 1.0, leaves the default alone and, unlike the first,
    // asks for a redraw.
    c.SetValueFromPlugin(1.5);
    EXPECT_EQ(c.GetValue(), 1.0);
    EXPECT_EQ(c.GetDefaultValue(), 0.25);
    EXPECT_TRUE(c.IsDirty());
    EXPECT_TRUE(c.IsRedrawPending());
}

TEST(EditorRedraw, KnobDrawnAfterAPushShowsTheNewFrameTwice) {
    Layout l;
    l.DrawAll();
    l.plug->GetParam(0)->Set(12.0);
    PushParamToEditor(l.plug.get(), 0);
    IRECT area = l.Tick();
    EXPECT_EQ(area, IRECT(kKnobX, kKnobY, kKnobX + kKnobW, kKnobY + kKnobFrameH + 28));
    l.Draw(area);
    // The maximum, 12 dB, selects the last of the 180 frames. The number is read from the red byte
    // at the knob's centre, where the overlay is clear.
    EXPECT_EQ(l.KnobFrameShown(), 180);
    EXPECT_EQ(l.Tick(), area);
    l.Draw(area);
    EXPECT_EQ(l.Tick(), IRECT());
}

TEST(EditorRedraw, EmptySurfaceDrawsAndPresentsNothing) {
    Counting s({});
    s.DrawAll();
    // With no control to draw, even a request for the full area skips the presentation.
    EXPECT_EQ(s.gfx->presents, 0);
    EXPECT_FALSE(s.Tick());
}

TEST(EditorRedraw, DeletingTheSurfaceDeletesControlsLastAddedFirst) {
    FakePlug plug;
    // The control destructors write here, so it has to outlive the surface.
    std::vector<int> deleted;
    auto* gfx = new TestGraphics(&plug, 10, 10, 0);
    for (int i = 0; i < 3; ++i)
        gfx->AddControl(new CountingControl(&plug, IRECT(0, 0, 1, 1), -1, &deleted, i));
    // An image that cannot be loaded still adds a background at index 0, with an empty rectangle,
    // so the other controls move up by one.
    gfx->InsertBackgroundImage(401, "absent.png");
    EXPECT_EQ(gfx->NControls(), 4);
    EXPECT_EQ(gfx->GetControl(0)->GetRECT(), IRECT());
    delete gfx;
    EXPECT_EQ(deleted, (std::vector<int>{2, 1, 0}));
}
