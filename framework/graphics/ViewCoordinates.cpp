#include "framework/graphics/ViewCoordinates.h"

#include <cmath>

namespace {

int Trunc(double v) {
    return static_cast<int>(std::trunc(v));
}

} // namespace

ViewRect RedrawRequestRect(const IRECT& area, int height) {
    ViewRect r;
    r.x = area.L;
    r.y = height - 1 - area.B;
    r.w = area.R - area.L + 1;
    r.h = area.B - area.T + 1;
    return r;
}

IRECT DrawRequestArea(const ViewRect& r, int height) {
    const int x = Trunc(r.x), y = Trunc(r.y), w = Trunc(r.w), h = Trunc(r.h);
    return IRECT(x, height - (y + h), x + w, height - y);
}

// The offsets 2 and 3 (rather than 0 and 1) are the editor's own and hold on every platform.
void MousePositionInEditor(double xv, double yv, int height, int* x, int* y) {
    *x = Trunc(xv) - 2;
    *y = height - 3 - Trunc(yv);
}
