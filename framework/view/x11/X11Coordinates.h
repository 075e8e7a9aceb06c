#pragma once

#include "framework/graphics/ViewCoordinates.h"

// X11 counts from the top left; the view coordinates count from the bottom left of a window of
// the given height. The same flip takes a rectangle either way.
inline ViewRect ViewRectFromX11(int x, int y, int w, int h, int height) {
    ViewRect r;
    r.x = x;
    r.y = height - (y + h);
    r.w = w;
    r.h = h;
    return r;
}

inline void ViewPointFromX11(int x, int y, int height, double* xv, double* yv) {
    *xv = x;
    *yv = height - y;
}

struct X11Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

inline X11Rect X11RectFromView(const ViewRect& r, int height) {
    X11Rect out;
    out.x = static_cast<int>(r.x);
    out.y = static_cast<int>(height - (r.y + r.h));
    out.w = static_cast<int>(r.w);
    out.h = static_cast<int>(r.h);
    return out;
}
