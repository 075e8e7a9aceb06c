#pragma once

#include "framework/graphics/IGraphicsTypes.h"

// The editor's rules between its pixels (origin top left, y down) and the coordinates of the
// view that shows it (origin bottom left, y up). A platform layer first brings its own events
// into view coordinates and then goes through these, so that every platform maps alike.
struct ViewRect {
    double x = 0.0, y = 0.0, w = 0.0, h = 0.0;
};

// The view rectangle a timer tick asks to redraw for the dirty area that IGraphics::IsDirty
// gave: it reaches one pixel beyond the area's right and bottom edges.
ViewRect RedrawRequestRect(const IRECT& area, int height);

// The editor area of a draw request for the view rectangle r; each component is truncated
// toward zero on its own.
IRECT DrawRequestArea(const ViewRect& r, int height);

// The editor pixel of a mouse event at view location (xv, yv).
void MousePositionInEditor(double xv, double yv, int height, int* x, int* y);
