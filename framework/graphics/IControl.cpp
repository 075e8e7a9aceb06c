#include "framework/graphics/IControl.h"

#include <cmath>

#include "framework/graphics/IEditorDelegate.h"

int FrameForValue(int nFrames, double value) {
    // (N - 1) * v + 0.5 must be rounded once: with a separate product the largest double below
    // 0.5 / 179 would already reach frame 2.
    const double t = std::trunc(std::fma(static_cast<double>(nFrames - 1), value, 0.5));
    if (!(t >= 0.0))
        return 1;
    if (t + 1.0 >= static_cast<double>(nFrames))
        return nFrames;
    return static_cast<int>(t) + 1;
}

IControl::IControl(IEditorDelegate* plug, const IRECT& rect, int paramIdx, int blendMethod)
    : mPlug(plug), mRECT(rect), mTargetRECT(rect), mParamIdx(paramIdx), mBlend(blendMethod, 1.0f) {}

IControl::~IControl() = default;

void IControl::OnMouseDown(int, int, IMouseModifiers*) {}
void IControl::OnMouseUp(int, int, IMouseModifiers*) {}
void IControl::OnMouseDrag(int, int, int, int, IMouseModifiers*) {}
void IControl::OnMouseDoubleClick(int, int, IMouseModifiers*) {}
void IControl::OnMouseWheel(int, int, IMouseModifiers*, int) {}
bool IControl::OnKeyDown(int, int, int) {
    return false;
}
void IControl::OnIdle() {}

void IControl::SetValueFromPlugin(double value) {
    if (mDefaultValue.load() < 0.0) {
        mDefaultValue.store(value);
        mValue.store(value);
        return;
    }
    if (mValue.load() == value)
        return;
    // Value, then redraw-pending, then dirty: a drawing pass that sees the dirty flag also sees
    // the value, and MarkClean keeps the control dirty for the pass after it.
    mValue.store(value);
    mRedraw.store(true);
    MarkDirty(false);
}

void IControl::SetHidden(bool hide) {
    mHide = hide;
    MarkDirty(false);
}

void IControl::SetGreyedOut(bool grey) {
    mGrayed = grey;
    MarkDirty(false);
}

void IControl::SetIgnoreMouse(bool ignore) {
    mIgnoreMouse = ignore;
}

bool IControl::HitTest(int x, int y) {
    return mTargetRECT.Contains(x, y);
}

void IControl::MarkDirty(bool pushParamToPlug) {
    const double v = mValue.load();
    const double bounded = v < mClampLo ? mClampLo : (v > mClampHi ? mClampHi : v);
    if (bounded != v)
        mValue.store(bounded);
    mDirty.store(true);
    if (pushParamToPlug && mPlug && mParamIdx >= 0)
        mPlug->SetParameterFromGUI(mParamIdx, bounded);
}

bool IControl::MarkClean() {
    const bool pending = mRedraw.exchange(false);
    mDirty.store(pending);
    // A push between the exchange and the store would otherwise be left pending but not dirty,
    // and no tick would ask for it to be drawn.
    if (!pending && mRedraw.load()) {
        mDirty.store(true);
        return true;
    }
    return pending;
}

bool IControl::IsDirty() {
    return mDirty.load();
}
