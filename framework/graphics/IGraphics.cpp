/*
 * Runs the editor's redraw cycle and routes mouse and key input to the controls. The controls sit
 * in one vector in drawing order, so painting walks it forwards and hit testing backwards. A tick
 * asks IsDirty for the changed area, and Draw then repaints that area in the back buffer and
 * presents it; PrepDraw must have created the buffer by then. A press captures a control by its
 * index, and drags, wheel moves, keys and the release go to it until the capture is dropped.
 */
#include "framework/graphics/IGraphics.h"

#include "framework/graphics/BitmapCache.h"
#include "framework/graphics/Blit.h"
#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IEditorDelegate.h"
#include "framework/graphics/LICE.h"
#include "framework/graphics/Text.h"

namespace {

// Unites the rectangles of the dirty controls into area; true when any control was dirty.
bool UniteDirtyRects(const std::vector<std::unique_ptr<IControl>>& controls, IRECT* area) {
    bool dirty = false;
    for (const auto& control : controls) {
        // Hidden controls count as well: hiding marks a control dirty, and its rectangle has to be
        // repainted to show what lies beneath.
        if (control->IsDirty()) {
            *area = area->Union(control->GetRECT());
            dirty = true;
        }
    }
    return dirty;
}

} // namespace

IGraphics::IGraphics(IEditorDelegate* plug, int width, int height, int fps)
    : mPlug(plug), mWidth(width), mHeight(height), mFPS(fps > 0 ? fps : kDefaultFPS) {}

IGraphics::~IGraphics() {
    // Popping from the back fixes the order of deletion, which the vector's own destructor does
    // not promise.
    while (!mControls.empty())
        mControls.pop_back();
}

void IGraphics::SetBundleID(const char* id) {
    mBundleID = id ? id : "";
}

int IGraphics::AddControl(IControl* control) {
    // Owned before the vector grows, so a failed allocation in push_back still deletes the
    // control.
    std::unique_ptr<IControl> owned(control);
    mControls.push_back(std::move(owned));
    return NControls() - 1;
}

void IGraphics::InsertBackgroundImage(int bitmapId, const char* fileName) {
    IBitmapStrip bitmap = LoadBitmap(bitmapId, fileName, 1, false);
    std::unique_ptr<IControl> background(
        new IBitmapControl(mPlug, 0, 0, -1, &bitmap, IChannelBlend::kBlendClobber));
    // Every control already added moves up one place: an index that AddControl returned as 2 is 3
    // from here on.
    mControls.insert(mControls.begin(), std::move(background));
}

IControl* IGraphics::GetControl(int idx) const {
    return idx >= 0 && idx < NControls() ? mControls[static_cast<size_t>(idx)].get() : nullptr;
}

void IGraphics::PushParamValue(int paramIdx, bool normalized, double value) {
    if (!normalized) {
        double n = 0.0;
        // A plain value that can't be converted is dropped, since the controls hold normalized
        // values and would clamp a plain 440 to 1.
        if (!mPlug || !mPlug->ParamToNormalized(paramIdx, value, &n))
            return;
        value = n;
    }
    // The loop doesn't stop at the first match, because a knob and its caption may share one
    // parameter.
    for (const auto& control : mControls)
        if (control->ParamIdx() == paramIdx)
            control->SetValueFromPlugin(value);
}

void IGraphics::PrepDraw() {
    mDrawBitmap = std::make_unique<LICE_SysBitmap>(mWidth, mHeight);
    // At 0 by 0 the scratch bitmap holds no pixel memory until it is resized.
    mTmpBitmap = std::make_unique<LICE_MemBitmap>(0, 0);
}

LICE_IBitmap* IGraphics::GetBackBuffer() const {
    return mDrawBitmap.get();
}

LICE_IBitmap* IGraphics::GetScratchBitmap() const {
    return mTmpBitmap.get();
}

bool IGraphics::IsDirty(IRECT* area) {
    if (UniteDirtyRects(mControls, area)) {
        mIdleTicks = 0;
        return true;
    }
    // The first clean tick only raises the counter from 0 to 1; the second finds 1, runs the idle
    // calls and starts again from 0. A dirty tick in between also restarts the count.
    if (mIdleTicks++ > 0) {
        for (const auto& control : mControls)
            control->OnIdle();
        mIdleTicks = 0;
    }
    return false;
}

void IGraphics::Draw(IRECT* area) {
    if (mControls.empty())
        return;
    // The pass cleans every control, so it draws the dirty ones too: a request for another area
    // that comes between a drag and the next tick would otherwise leave the knob's old frame up.
    IRECT drawn = *area;
    UniteDirtyRects(mControls, &drawn);
    // Set before the loop because the controls' blits read it as their clip rectangle.
    mDrawRECT = drawn;
    for (const auto& control : mControls) {
        const IRECT& r = control->GetRECT();
        // A control whose left or top edge lies on the area's right or bottom edge still counts;
        // its blits are then clipped to nothing.
        if (!control->IsHidden() && !drawn.Empty() && !r.Empty() && drawn.R >= r.L &&
            drawn.L < r.R && drawn.B >= r.T && drawn.T < r.B)
            control->Draw(this);
        // Hidden and untouched controls are cleaned too, or one dirty hidden control would request
        // a redraw at every tick. After a value pushed by the plug-in, the first call leaves the
        // control dirty and the second one cleans it.
        control->MarkClean();
    }
    // Presents the united area, which can be larger than the one the caller asked for.
    PresentBackBuffer(&drawn);
}

int IGraphics::GetMouseControlIdx(int x, int y) const {
    for (int i = NControls() - 1; i >= 0; --i) {
        IControl* control = mControls[static_cast<size_t>(i)].get();
        // A hidden, greyed or mouse-ignoring control lets the search go on, so the press can reach
        // a control beneath it.
        if (!control->IsHidden() && !control->IsMouseIgnored() && !control->IsGreyedOut() &&
            control->HitTest(x, y))
            return i;
    }
    return -1;
}

void IGraphics::ReleaseMouseCapture() {
    mMouseCapture = -1;
    mMouseX = mMouseY = -1;
    mCaptureBeganEdit = false;
}

void IGraphics::OnMouseDown(int x, int y, IMouseModifiers* mod) {
    ReleaseMouseCapture();
    const int idx = GetMouseControlIdx(x, y);
    if (idx < 0)
        return;
    mMouseCapture = idx;
    mMouseX = x;
    mMouseY = y;
    IControl* control = mControls[static_cast<size_t>(idx)].get();
    const int paramIdx = control->ParamIdx();
    // The capture is dropped before the menu opens, so no edit begins and a following drag moves
    // nothing.
    if (mod->R && paramIdx >= 0 && mPlug->RightPressOpensHostMenu()) {
        ReleaseMouseCapture();
        mPlug->PopupHostContextMenu(paramIdx, x, y);
        return;
    }
    // The begin call comes before the control sees the press, since a toggle button changes its
    // parameter right in OnMouseDown and that change must fall inside the edit.
    if (paramIdx >= 0) {
        mPlug->BeginInformHostOfParamChange(paramIdx);
        mCaptureBeganEdit = true;
    }
    control->OnMouseDown(x, y, mod);
}

void IGraphics::OnMouseUp(int x, int y, IMouseModifiers* mod) {
    const int idx = mMouseCapture >= 0 ? mMouseCapture : GetMouseControlIdx(x, y);
    // Hosts pair the two calls: an end without its begin could close a touch or an undo step
    // that nothing opened, as after a right click or the second click of a double click.
    const bool endsEdit = mCaptureBeganEdit;
    // Clears mCaptureBeganEdit and the captured index, which is why both were read first.
    ReleaseMouseCapture();
    if (idx < 0)
        return;
    IControl* control = mControls[static_cast<size_t>(idx)].get();
    control->OnMouseUp(x, y, mod);
    // Sent after the control's own handler, so a value set on release still belongs to the edit.
    if (endsEdit)
        mPlug->EndInformHostOfParamChange(control->ParamIdx());
}

void IGraphics::OnMouseDrag(int x, int y, IMouseModifiers* mod) {
    if (mMouseCapture < 0 || (x == mMouseX && y == mMouseY))
        return;
    // The deltas are steps since the last event, not totals since the press: from (100, 50) to
    // (103, 46) gives 3 and -4, and the new point becomes the next origin.
    const int dX = x - mMouseX, dY = y - mMouseY;
    mMouseX = x;
    mMouseY = y;
    mControls[static_cast<size_t>(mMouseCapture)]->OnMouseDrag(x, y, dX, dY, mod);
}

void IGraphics::OnMouseDoubleClick(int x, int y, IMouseModifiers* mod) {
    ReleaseMouseCapture();
    const int idx = GetMouseControlIdx(x, y);
    if (idx < 0)
        return;
    IControl* control = mControls[static_cast<size_t>(idx)].get();
    // Such a control gets the second click as a press, so that quick clicks on a button all count.
    // No begin is sent here, and the flag stays false for the release.
    if (control->MouseDblAsSingleClick()) {
        mMouseCapture = idx;
        mMouseX = x;
        mMouseY = y;
        control->OnMouseDown(x, y, mod);
    } else {
        control->OnMouseDoubleClick(x, y, mod);
    }
}

void IGraphics::OnMouseWheel(int x, int y, IMouseModifiers* mod, int d) {
    // A captured control keeps the wheel even after the pointer has left it.
    const int idx = mMouseCapture >= 0 ? mMouseCapture : GetMouseControlIdx(x, y);
    if (idx >= 0)
        mControls[static_cast<size_t>(idx)]->OnMouseWheel(x, y, mod, d);
}

bool IGraphics::OnKeyDown(int x, int y, int key) {
    const int idx = mMouseCapture >= 0 ? mMouseCapture : GetMouseControlIdx(x, y);
    return idx >= 0 && mControls[static_cast<size_t>(idx)]->OnKeyDown(x, y, key);
}

IBitmapStrip IGraphics::LoadBitmap(int bitmapId, const char* fileName, int nFrames,
                                   bool framesHorizontal) {
    // The bundle ID is read at the time of the call, so SetBundleID affects only the bitmaps
    // loaded after it.
    return LoadBitmapStrip(bitmapId, fileName, nFrames, framesHorizontal, mBundleID.c_str());
}

bool IGraphics::BlitBitmap(IBitmapStrip* bitmap, IRECT* dest, int srcX, int srcY,
                           const IChannelBlend* blend) {
    // The leading :: selects the free function; the bare name would find this member instead.
    return ::BlitBitmap(mDrawBitmap.get(), mDrawRECT, bitmap, *dest, srcX, srcY, blend);
}

bool IGraphics::BlitBitmapFrame(IBitmapStrip* bitmap, IRECT* dest, int frame,
                                const IChannelBlend* blend) {
    return ::BlitBitmapFrame(mDrawBitmap.get(), mDrawRECT, bitmap, *dest, frame, blend);
}

bool IGraphics::DrawText(IText* style, const char* text, IRECT* rect) {
    return ::DrawText(mDrawBitmap.get(), style, text, *rect);
}
