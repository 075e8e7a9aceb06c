/*
 * Drives the editor through its mouse handlers and checks two results: the state of the controls
 * and the ordered list of calls the plug-in makes to the host. A left press captures the control
 * under it, drags then go to that control wherever the pointer is, and the release ends the
 * capture. On the knob this gives one begin, a perform for each drag step and one end. The fixture
 * is built anew for each table row, so the knob starts at 0.5 with an empty call log.
 */
#include <gtest/gtest.h>

#include "tests/editor/EditorTestSupport.h"

using namespace editor_test;

namespace {

using K = HostCall::Kind;

// This is (201, 177), inside the knob's 64 by 30 rectangle at (191, 167).
constexpr int kInKnobX = kKnobX + 10, kInKnobY = kKnobY + 10;

IMouseModifiers Left() {
    return IMouseModifiers(true);
}
IMouseModifiers Right() {
    return IMouseModifiers(false, true);
}
IMouseModifiers LeftShift() {
    return IMouseModifiers(true, false, true);
}
IMouseModifiers LeftControl() {
    return IMouseModifiers(true, false, false, true);
}

struct Mouse : Layout {
    void Press(int x, int y, IMouseModifiers m = Left()) { gfx->OnMouseDown(x, y, &m); }
    void Release(int x, int y, IMouseModifiers m = Left()) { gfx->OnMouseUp(x, y, &m); }
    void DragTo(int x, int y, IMouseModifiers m = Left()) { gfx->OnMouseDrag(x, y, &m); }
    void Wheel(int d, IMouseModifiers m = Left()) { gfx->OnMouseWheel(kInKnobX, kInKnobY, &m, d); }
    // Keeps only the perform values, in call order. The result is empty if no step was sent, so a
    // caller that takes back() needs at least one drag or wheel step.
    std::vector<double> Performed() const {
        std::vector<double> v;
        for (const auto& c : plug->calls)
            if (c.kind == K::kPerform)
                v.push_back(c.value);
        return v;
    }
};

} // namespace

// The layout stacks background 0, knob 1, caption 2 and an overlay that covers the whole editor.
// The overlay ignores the mouse; otherwise it would win the searches inside the editor.
TEST(EditorMouse, HitSearchTakesTheTopmostControlThatTakesTheMouse) {
    Mouse m;
    EXPECT_EQ(m.gfx->GetMouseControlIdx(kInKnobX, kInKnobY), 1);
    EXPECT_EQ(m.gfx->GetMouseControlIdx(kKnobX, kKnobY + kKnobFrameH - 1), 1);
    // The left and top edges belong to a control, the right and bottom edges do not: x = 254 still
    // hits the knob, x = 255 falls through to the background.
    EXPECT_EQ(m.gfx->GetMouseControlIdx(kKnobX + kKnobW - 1, kKnobY), 1);
    EXPECT_EQ(m.gfx->GetMouseControlIdx(kKnobX + kKnobW, kKnobY), 0);
    EXPECT_EQ(m.gfx->GetMouseControlIdx(kKnobX, kKnobY + kKnobFrameH), 0);
    EXPECT_EQ(m.gfx->GetMouseControlIdx(kKnobX, kKnobY + kKnobFrameH + 14), 2);
    EXPECT_EQ(m.gfx->GetMouseControlIdx(5, 5), 0);
    EXPECT_EQ(m.gfx->GetMouseControlIdx(kEditorW, 5), -1);
    m.Knob()->SetHidden(true);
    EXPECT_EQ(m.gfx->GetMouseControlIdx(kInKnobX, kInKnobY), 0);
    m.Knob()->SetHidden(false);
    m.Knob()->SetGreyedOut(true);
    EXPECT_EQ(m.gfx->GetMouseControlIdx(kInKnobX, kInKnobY), 0);
}

TEST(EditorMouse, ClickOnTheKnobIsOneGestureWithoutAValue) {
    Mouse m;
    m.Press(kInKnobX, kInKnobY);
    EXPECT_EQ(m.gfx->GetMouseCapture(), 1);
    m.Release(kInKnobX, kInKnobY);
    // The release resets both the captured index and the captured position to -1.
    EXPECT_EQ(m.gfx->GetMouseCapture(), -1);
    EXPECT_EQ(m.gfx->GetCapturedX(), -1);
    EXPECT_EQ(m.plug->Kinds(), (std::vector<K>{K::kBegin, K::kEnd}));
    EXPECT_EQ(m.plug->calls[0].idx, 0);
    // 0.5 is the normalized form of the 0 dB default in the range -12 to 12.
    EXPECT_EQ(m.Knob()->GetValue(), 0.5);
}

// One frame height, 30 pixels, is worth 0.25, so one pixel is worth 1/120. Shift or Control cuts
// this to a tenth: 0.5 + 0.025 = 0.525. Moving up, towards smaller y, raises the value.
TEST(EditorMouse, DragMovesTheKnobByItsGearingAndPerformsEachStep) {
    struct Case {
        IMouseModifiers mods;
        std::vector<int> ys;
        double value;
    };
    // In the fifth row, 200 pixels down from 0.5 would give about -1.17 and is held at 0; 3 pixels
    // up then give 3/120 = 0.025.
    const Case cases[] = {
        {Left(), {kInKnobY - kKnobFrameH}, 0.75},
        {LeftShift(), {kInKnobY - kKnobFrameH}, 0.525},
        {LeftControl(), {kInKnobY - kKnobFrameH}, 0.525},
        {Left(), {kInKnobY - 10, kInKnobY - kKnobFrameH}, 0.75},
        // Clamped at every step: back up from past the bottom rises at once.
        {Left(), {kInKnobY + 200, kInKnobY + 200 - 3}, 0.025},
        {Left(), {kInKnobY - 500}, 1.0},
    };
    for (const Case& c : cases) {
        Mouse m;
        m.Press(kInKnobX, kInKnobY, c.mods);
        for (int y : c.ys)
            m.DragTo(kInKnobX, y, c.mods);
        m.Release(kInKnobX, c.ys.back(), c.mods);
        EXPECT_NEAR(m.Knob()->GetValue(), c.value, 1e-12);
        std::vector<K> kinds{K::kBegin};
        // A step that hits the limit still sends its perform.
        kinds.insert(kinds.end(), c.ys.size(), K::kPerform);
        kinds.push_back(K::kEnd);
        EXPECT_EQ(m.plug->Kinds(), kinds);
        EXPECT_NEAR(m.Performed().back(), c.value, 1e-12);
        // Back to decibels: 0.75 * 24 - 12 = 6.
        EXPECT_NEAR(m.plug->GetParam(0)->Value(), c.value * 24.0 - 12.0, 1e-9);
        // The knob's edit reaches the caption through the plug-in's push.
        EXPECT_TRUE(m.Caption()->IsRedrawPending());
    }
}

// Compares without a tolerance, unlike the table test, so rounding error added by a change to the
// gearing arithmetic shows up here.
TEST(EditorMouse, DragUpByOneFrameHeightIsExactlyAQuarter) {
    Mouse m;
    m.Press(kInKnobX, kInKnobY);
    m.DragTo(kInKnobX, kInKnobY - kKnobFrameH);
    EXPECT_EQ(m.Knob()->GetValue(), 0.75);
    EXPECT_EQ(m.plug->GetParam(0)->Value(), 6.0);
}

TEST(EditorMouse, DragOnlyWhenThePositionChanges) {
    Mouse m;
    // No press came first, so nothing is captured and the drag reaches no control.
    m.DragTo(kInKnobX, kInKnobY - 5);
    EXPECT_TRUE(m.plug->calls.empty());
    m.Press(kInKnobX, kInKnobY);
    m.DragTo(kInKnobX, kInKnobY);
    EXPECT_EQ(m.plug->Kinds(), (std::vector<K>{K::kBegin}));
    // Sideways: a step with an unchanged value.
    m.DragTo(kInKnobX + 7, kInKnobY);
    EXPECT_EQ(m.Performed(), (std::vector<double>{0.5}));
    // The captured position follows the drag, so the next step is measured from here and not from
    // the press.
    EXPECT_EQ(m.gfx->GetCapturedX(), kInKnobX + 7);
    // The capture holds outside the knob.
    m.DragTo(5, kInKnobY - kKnobFrameH);
    EXPECT_EQ(m.Knob()->GetValue(), 0.75);
}

// A notch is worth 0.01, or 0.001 with Shift or Control. A delta of 0 still sends one perform, and
// 100 notches stop at 1.0.
TEST(EditorMouse, WheelStepsWithoutGestures) {
    const struct {
        int d;
        IMouseModifiers mods;
        double value;
    } cases[] = {{1, Left(), 0.51},       {-2, Left(), 0.48},        {0, Left(), 0.5},
                 {1, LeftShift(), 0.501}, {3, LeftControl(), 0.503}, {100, Left(), 1.0}};
    for (const auto& c : cases) {
        Mouse m;
        m.Wheel(c.d, c.mods);
        EXPECT_NEAR(m.Knob()->GetValue(), c.value, 1e-15);
        EXPECT_EQ(m.plug->Kinds(), (std::vector<K>{K::kPerform}));
    }
}

TEST(EditorMouse, DoubleClickSendsNoBeginAndCapturesNothing) {
    Mouse m;
    IMouseModifiers l = Left();
    m.Press(kInKnobX, kInKnobY);
    m.Release(kInKnobX, kInKnobY);
    m.gfx->OnMouseDoubleClick(kInKnobX, kInKnobY, &l);
    EXPECT_EQ(m.gfx->GetMouseCapture(), -1);
    // Nothing is captured after the double click, so this movement must leave the knob at 0.5.
    m.DragTo(kInKnobX, kInKnobY - 5);
    m.Release(kInKnobX, kInKnobY - 5);
    // One gesture: the second release ends nothing, as no press began an edit for it.
    EXPECT_EQ(m.plug->Kinds(), (std::vector<K>{K::kBegin, K::kEnd}));
    EXPECT_EQ(m.Knob()->GetValue(), 0.5);
}

// The background can be captured, as index 0, but has no parameter to report. A press to the right
// of the editor finds no control and leaves the capture at -1.
TEST(EditorMouse, PressesThatReachNoParameterTellTheHostNothing) {
    Mouse m;
    m.Press(5, 5);
    EXPECT_EQ(m.gfx->GetMouseCapture(), 0);
    m.DragTo(6, 6);
    m.Release(6, 6);
    m.Press(5, 5, Right());
    m.Release(5, 5, Right());
    m.Press(kEditorW + 3, 5);
    EXPECT_EQ(m.gfx->GetMouseCapture(), -1);
    m.Release(kEditorW + 3, 5);
    EXPECT_TRUE(m.plug->calls.empty());
}

TEST(EditorMouse, RightPressOnTheKnobOpensTheHostMenuWithoutCapture) {
    // The second set holds both buttons: the right one takes precedence, so the menu opens and no
    // edit begins.
    for (IMouseModifiers mods : {Right(), IMouseModifiers(true, true)}) {
        Mouse m;
        m.Press(kInKnobX, kInKnobY, mods);
        EXPECT_EQ(m.gfx->GetMouseCapture(), -1);
        ASSERT_EQ(m.plug->Kinds(), (std::vector<K>{K::kMenu}));
        EXPECT_EQ(m.plug->calls[0].idx, 0);
        EXPECT_EQ(m.plug->calls[0].x, kInKnobX);
        EXPECT_EQ(m.plug->calls[0].y, kInKnobY);
        m.DragTo(kInKnobX, kInKnobY - 10, mods);
        m.Release(kInKnobX, kInKnobY - 10, mods);
        EXPECT_EQ(m.Knob()->GetValue(), 0.5);
        EXPECT_EQ(m.plug->Kinds(), (std::vector<K>{K::kMenu}));
    }
}

TEST(EditorMouse, ReleaseWithoutAPressEndsNoEdit) {
    Mouse m;
    m.Release(kInKnobX, kInKnobY);
    // This press captures the background, so a release over the knob must not count as the end of
    // a knob edit.
    m.Press(5, 5);
    m.Release(kInKnobX, kInKnobY);
    EXPECT_TRUE(m.plug->calls.empty());
}

TEST(EditorMouse, CaptionClickIsAGestureWithoutAValue) {
    Mouse m;
    // At y = 217 the point is on the caption. A drag of ten pixels would move the knob, but here
    // it performs nothing.
    const int y = kKnobY + kKnobFrameH + 20;
    m.Press(kInKnobX, y);
    m.DragTo(kInKnobX, y - 10);
    m.Release(kInKnobX, y - 10);
    EXPECT_EQ(m.plug->Kinds(), (std::vector<K>{K::kBegin, K::kEnd}));
    m.Press(kInKnobX, y, Right());
    EXPECT_EQ(m.plug->calls.back().kind, K::kMenu);
}

TEST(EditorMouse, AKeyGoesToNoControlOfTheLayout) {
    Mouse m;
    // False means that the key was not handled, even with the pointer over the knob.
    EXPECT_FALSE(m.gfx->OnKeyDown(kInKnobX, kInKnobY, 'a'));
}
