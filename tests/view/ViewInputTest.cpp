#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "ViewTestSupport.h"

using namespace Steinberg;
using namespace view_test;

namespace {

class ViewInput : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // A skip or failure in the base only returns from the base, so it has to be checked here
        // before an editor is opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        e = OpenEditor();
        ASSERT_TRUE(e);
        ASSERT_TRUE(ShowsPicture(*e, ReferencePicture(0.5)));
        child = Child(*e);
    }
    void TearDown() override {
        // The editor must be gone before the base class takes down what it was opened with.
        e.reset();
        ViewTest::TearDown();
    }

    // A press on the knob, a vertical drag of dy pixels in steps, and the release; the editor
    // sees them when its loop runs next.
    void Drag(int dy, int dx = 0, int steps = 4) {
        const int x = KnobCenterX11X() + dx;
        display->MoveTo(child, x, KnobCenterX11Y());
        display->Press(1);
        for (int i = 1; i <= steps; ++i)
            display->MoveTo(child, x, KnobCenterX11Y() + dy * i / steps);
        display->Release(1);
    }
    void DragKnob(int dy, int dx = 0, int steps = 4) {
        Drag(dy, dx, steps);
        Settle(*e);
    }
    double Gain() { return e->inst.controller->getParamNormalized(0); }
    // A window passes over a corner away from the knob after the input and before the next
    // tick, so its Expose is drawn first; the ticks after it must still show the new value.
    void ExposeACornerAndExpect(double gain) {
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_TRUE(display->Geometry(child, &x, &y, &w, &h));
        display->FlashWindow(x, y, 20, 20);
        e->loop.DispatchEvents();
        EXPECT_NEAR(Gain(), gain, 1e-12);
        EXPECT_TRUE(ShowsPicture(*e, ReferencePicture(gain)));
    }

    std::unique_ptr<Editor> e;
    unsigned long child = 0;
};

TEST_F(ViewInput, DragOnTheKnobIsOneGestureGearedByTheModifiers) {
    struct Case {
        const char* name;
        unsigned long key; // 0: none
        double gearing;
    };
    const Case cases[] = {
        {"plain", 0, 4.0}, {"shift", XK_Shift_L, 40.0}, {"control", XK_Control_L, 40.0}};
    // Raised before each drag, so the three presses land 10 pixels left of the centre, on it and
    // 10 pixels right.
    int dx = -20;
    for (const Case& c : cases) {
        // The cases build on one another, so each takes the gain the last one left.
        const double start = Gain();
        e->handler.Clear();
        if (c.key)
            display->Key(c.key, true);
        // Presses far enough apart not to make a double click.
        DragKnob(-36, dx += 10);
        if (c.key)
            display->Key(c.key, false);

        // 36 pixels are half the knob's height. Plain, that adds 0.5 / 4 = 0.125, from 0.5 to
        // 0.625; with Shift or Control it adds 0.5 / 40 = 0.0125.
        const double want = start + 36.0 / kKnobSize / c.gearing;
        EXPECT_NEAR(Gain(), want, 1e-12) << c.name;
        const auto& edits = e->handler.events;
        // A begin, an end and at least one value between them. How many values a drag sends is
        // left open.
        ASSERT_GE(edits.size(), 3u) << c.name;
        EXPECT_EQ(edits.front().kind, Handler::kBegin) << c.name;
        EXPECT_EQ(edits.back().kind, Handler::kEnd) << c.name;
        EXPECT_EQ(e->handler.Count(Handler::kBegin), 1) << c.name;
        EXPECT_EQ(e->handler.Count(Handler::kEnd), 1) << c.name;
        for (size_t i = 1; i + 1 < edits.size(); ++i) {
            EXPECT_EQ(edits[i].kind, Handler::kPerform) << c.name;
            EXPECT_EQ(edits[i].id, 0u);
        }
        // The event before the end carries the final value, so the host is not left with an
        // earlier step.
        EXPECT_NEAR(edits[edits.size() - 2].value, want, 1e-12) << c.name;
    }
}

TEST_F(ViewInput, DraggedKnobShowsItsNewFrame) {
    DragKnob(-72);
    // One full knob height at a gearing of 4 adds 0.25.
    EXPECT_NEAR(Gain(), 0.75, 1e-12);
    EXPECT_TRUE(ShowsPicture(*e, ReferencePicture(0.75)));
}

TEST_F(ViewInput, AnExposeAfterADragLeavesNoOldKnobFrame) {
    Drag(-72);
    ExposeACornerAndExpect(0.75);
}

TEST_F(ViewInput, AnExposeAfterAWheelTurnLeavesNoOldKnobFrame) {
    display->Click(child, KnobCenterX11X(), KnobCenterX11Y(), 4);
    ExposeACornerAndExpect(0.51);
}

TEST_F(ViewInput, WheelTurnsMoveTheKnobWithoutAGesture) {
    // X11 reports wheel turns as clicks of button 4 for up and button 5 for down. One turn is
    // worth 0.01, so one up and two down end at 0.49.
    display->Click(child, KnobCenterX11X(), KnobCenterX11Y(), 4);
    Settle(*e);
    EXPECT_NEAR(Gain(), 0.51, 1e-12);
    display->Click(child, KnobCenterX11X(), KnobCenterX11Y(), 5);
    display->Click(child, KnobCenterX11X(), KnobCenterX11Y(), 5);
    Settle(*e);
    EXPECT_NEAR(Gain(), 0.49, 1e-12);
    EXPECT_EQ(e->handler.Count(Handler::kBegin), 0);
    EXPECT_EQ(e->handler.Count(Handler::kEnd), 0);
    EXPECT_EQ(e->handler.Count(Handler::kPerform), 3);
}

TEST_F(ViewInput, RightPressOnTheKnobOpensTheHostsMenuAtTheEditorPosition) {
    const int x = kKnobL + 10 + kMouseDX, y = kKnobT + 20 + kMouseDY;
    display->Click(child, x, y, 3);
    Settle(*e);
    ASSERT_EQ(e->handler.menus.size(), 1u);
    const auto& menu = e->handler.menus[0];
    EXPECT_EQ(menu.view, e->view.get());
    EXPECT_TRUE(menu.hasParam);
    EXPECT_EQ(menu.param, 0u);
    EXPECT_TRUE(menu.popped);
    EXPECT_EQ(menu.x, kKnobL + 10);
    EXPECT_EQ(menu.y, kKnobT + 20);
    EXPECT_EQ(e->handler.liveMenus, 0);
    // No capture and no gesture on the press, and no end of one on its release.
    EXPECT_TRUE(e->handler.events.empty());
    EXPECT_DOUBLE_EQ(Gain(), 0.5);

    // A left press with the command key (Super) asks for the menu too.
    e->handler.Clear();
    display->Key(XK_Super_L, true);
    display->Click(child, x, y, 1);
    display->Key(XK_Super_L, false);
    Settle(*e);
    ASSERT_EQ(e->handler.menus.size(), 1u);
    EXPECT_TRUE(e->handler.events.empty());

    // A host that offers no menu: nothing happens.
    e->handler.Clear();
    e->handler.offerMenus = false;
    display->Click(child, x, y, 3);
    Settle(*e);
    EXPECT_EQ(e->handler.menus.size(), 1u);
    EXPECT_EQ(e->handler.Count(Handler::kBegin), 0);
}

TEST_F(ViewInput, PressesOnTheBackgroundSendNothing) {
    // Below the knob's bottom row the background lies; the caption starts 14 pixels lower.
    const int points[][2] = {
        {20, 20}, {400, 250}, {KnobCenterX11X(), kKnobT + kKnobSize + kMouseDY}};
    for (const auto& p : points) {
        display->Click(child, p[0], p[1], 1);
        display->Click(child, p[0], p[1], 3);
        display->MoveTo(child, p[0] + 3, p[1] + 3);
    }
    // A drag that starts on the background must not become an edit either, wherever the pointer
    // goes.
    display->MoveTo(child, 20, 20);
    display->Press(1);
    display->MoveTo(child, 20, 80);
    display->Release(1);
    Settle(*e);
    EXPECT_TRUE(e->handler.events.empty());
    EXPECT_TRUE(e->handler.menus.empty());
    EXPECT_DOUBLE_EQ(Gain(), 0.5);
    // The knob's bottom row is the knob's.
    display->Click(child, KnobCenterX11X(), kKnobT + kKnobSize - 1 + kMouseDY, 1);
    Settle(*e);
    EXPECT_EQ(e->handler.Count(Handler::kBegin), 1);
}

TEST_F(ViewInput, SecondClickOfADoubleClickBeginsNoEdit) {
    display->Click(child, KnobCenterX11X(), KnobCenterX11Y(), 1);
    display->Click(child, KnobCenterX11X() + 1, KnobCenterX11Y(), 1);
    Settle(*e);
    // The second press begins nothing, so its release ends nothing.
    EXPECT_EQ(e->handler.Count(Handler::kBegin), 1);
    EXPECT_EQ(e->handler.Count(Handler::kEnd), 1);
    EXPECT_EQ(e->handler.events.back().kind, Handler::kEnd);
    EXPECT_DOUBLE_EQ(Gain(), 0.5);
}

TEST_F(ViewInput, DragReleasedOutsideTheWindowEndsTheGesture) {
    // While a button is held, X11 keeps sending motion and the release to the window that got the
    // press, even with the pointer outside it.
    display->MoveTo(child, KnobCenterX11X(), KnobCenterX11Y());
    display->Press(1);
    display->MoveTo(child, KnobCenterX11X(), KnobCenterX11Y() - 36);
    display->MoveTo(child, kEditorW + 50, kEditorH + 60);   // in the parent, outside the editor
    display->MoveTo(child, kEditorW + 300, kEditorH + 300); // outside the parent too
    display->Release(1);
    Settle(*e);
    EXPECT_EQ(e->handler.Count(Handler::kBegin), 1);
    EXPECT_EQ(e->handler.Count(Handler::kEnd), 1);
    EXPECT_EQ(e->handler.events.back().kind, Handler::kEnd);
    // Moving afterwards drags nothing.
    const double gain = Gain();
    // Passes over the window with no button down; a drag still held inside the editor would change
    // the gain.
    display->MoveTo(child, KnobCenterX11X(), 10);
    Settle(*e);
    EXPECT_DOUBLE_EQ(Gain(), gain);
}

TEST_F(ViewInput, ClicksLeaveTheInputFocusAlone) {
    const unsigned long before = display->Focus();
    // A drag, a click on the background and a right click: none of them may take the keyboard away
    // from the host.
    DragKnob(-10);
    display->Click(child, 20, 20, 1);
    display->Click(child, KnobCenterX11X(), KnobCenterX11Y(), 3);
    Settle(*e);
    EXPECT_EQ(display->Focus(), before);
    EXPECT_NE(display->Focus(), child);
}

} // namespace
