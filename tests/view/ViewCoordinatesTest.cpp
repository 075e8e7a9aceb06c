/*
 * Checks the conversions between the editor's pixels, counted down from the top, and view
 * coordinates, counted up from the bottom of a view 286 pixels high. Redraw requests, draw areas
 * and mouse positions are tested alone, then chained with the X11 conversions, which flip a second
 * time.
 */
#include <gtest/gtest.h>

#include "framework/graphics/ViewCoordinates.h"
#include "framework/view/x11/X11Coordinates.h"

namespace {

constexpr int kH = 286;

TEST(ViewCoordinates, DirtyKnobAsksForItsFrameAndOnePixelMore) {
    const int F = 72, W = 72;
    const IRECT knob(191, 167, 191 + W, 167 + F);
    const ViewRect r = RedrawRequestRect(knob, kH);
    EXPECT_EQ(r.x, 191);
    // The view's y is the lower edge: 286 - (167 + 72) - 1 = 46, the extra pixel lying below the
    // knob.
    EXPECT_EQ(r.y, 118 - F);
    EXPECT_EQ(r.w, W + 1);
    EXPECT_EQ(r.h, F + 1);
    EXPECT_EQ(DrawRequestArea(r, kH), IRECT(191, 167, 192 + W, 168 + F));
}

TEST(ViewCoordinates, DrawRequestAreas) {
    struct Case {
        ViewRect r;
        IRECT want;
    };
    // In the last case -1.5 becomes -1 and -0.5 becomes 0, where rounding down would give -2 and
    // -1.
    const Case cases[] = {
        {{0, 0, 454, 286}, IRECT(0, 0, 454, 286)},
        // Each component is truncated on its own, toward zero.
        {{10.9, 20.7, 5.9, 3.2}, IRECT(10, 286 - 23, 15, 266)},
        {{-1.5, -0.5, 2.5, 1.5}, IRECT(-1, 285, 1, 286)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawRequestArea(c.r, kH), c.want) << c.r.x << "," << c.r.y;
}

TEST(ViewCoordinates, MousePositionsCarryTheEditorsOffsets) {
    struct Case {
        double xv, yv;
        int x, y;
    };
    // Positions are cut to whole pixels before the shift: 193.7 gives 193 - 2 = 191, and 100.2
    // gives 286 - 100 - 3 = 183.
    const Case cases[] = {
        {193.7, 100.2, 191, 183},
        {0.0, 286.0, -2, -3},
        {2.0, 283.0, 0, 0},
        {-0.5, 0.9, -2, 283},
    };
    for (const Case& c : cases) {
        int x = 0, y = 0;
        MousePositionInEditor(c.xv, c.yv, kH, &x, &y);
        EXPECT_EQ(x, c.x) << c.xv;
        EXPECT_EQ(y, c.y) << c.yv;
    }
}

// The X11 layer flips its top-left coordinates into view coordinates and back.
TEST(ViewCoordinates, X11RoundTripOfTheTimersRequest) {
    const IRECT knob(191, 167, 263, 239);
    const X11Rect clear = X11RectFromView(RedrawRequestRect(knob, kH), kH);
    EXPECT_EQ(clear.x, 191);
    EXPECT_EQ(clear.y, 167);
    EXPECT_EQ(clear.w, 73);
    EXPECT_EQ(clear.h, 73);
    // The Expose for exactly that rectangle is the area the editor then draws.
    EXPECT_EQ(DrawRequestArea(ViewRectFromX11(clear.x, clear.y, clear.w, clear.h, kH), kH),
              IRECT(191, 167, 264, 240));
    EXPECT_EQ(DrawRequestArea(ViewRectFromX11(0, 0, 454, 286, kH), kH), IRECT(0, 0, 454, 286));
}

TEST(ViewCoordinates, X11PointerPositionReachesTheEditorShifted) {
    double xv = 0.0, yv = 0.0;
    ViewPointFromX11(193, 186, kH, &xv, &yv);
    int x = 0, y = 0;
    // The two flips cancel, leaving the offsets: 193 - 2 and 186 - 3.
    MousePositionInEditor(xv, yv, kH, &x, &y);
    EXPECT_EQ(x, 191);
    EXPECT_EQ(y, 183);
}

} // namespace
