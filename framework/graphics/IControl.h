#pragma once

#include <atomic>

#include "framework/graphics/IGraphicsTypes.h"

class IGraphics;
class IEditorDelegate;

// The frame (from 1) of an nFrames strip that shows a normalized value. Values outside [0, 1]
// show the first or the last frame.
int FrameForValue(int nFrames, double value);

// Base of every editor control. The value and the two redraw flags may be written by the thread
// that pushes parameter values (the audio thread during automation) while the main thread draws;
// both sides go through the atomics below and take no lock.
class IControl {
public:
    IControl(IEditorDelegate* plug, const IRECT& rect, int paramIdx = -1,
             int blendMethod = IChannelBlend::kBlendNone);
    virtual ~IControl();
    IControl(const IControl&) = delete;
    IControl& operator=(const IControl&) = delete;

    virtual void OnMouseDown(int x, int y, IMouseModifiers* mod);
    virtual void OnMouseUp(int x, int y, IMouseModifiers* mod);
    virtual void OnMouseDrag(int x, int y, int dX, int dY, IMouseModifiers* mod);
    virtual void OnMouseDoubleClick(int x, int y, IMouseModifiers* mod);
    virtual void OnMouseWheel(int x, int y, IMouseModifiers* mod, int d);
    // True when the control used the key.
    virtual bool OnKeyDown(int x, int y, int key);

    virtual bool Draw(IGraphics* graphics) = 0;

    // A value from the plug-in side. The first one only sets the value and the default; later
    // changes are drawn at the next two drawing passes.
    virtual void SetValueFromPlugin(double value);
    virtual void SetHidden(bool hide);
    virtual void SetGreyedOut(bool grey);
    virtual void SetIgnoreMouse(bool ignore);
    virtual bool HitTest(int x, int y);
    // Clamps the value and marks the control for one redraw; with pushParamToPlug the value
    // also goes to the plug-in and the host as an editor edit.
    virtual void MarkDirty(bool pushParamToPlug = true);
    // Ends a drawing pass for this control; returns whether it stays dirty.
    virtual bool MarkClean();
    virtual bool IsDirty();
    virtual void OnIdle();

    IEditorDelegate* GetPlug() const { return mPlug; }
    const IRECT& GetRECT() const { return mRECT; }
    const IRECT& GetTargetRECT() const { return mTargetRECT; }
    int ParamIdx() const { return mParamIdx; }
    double GetValue() const { return mValue.load(); }
    double GetDefaultValue() const { return mDefaultValue.load(); }
    bool IsRedrawPending() const { return mRedraw.load(); }
    bool IsHidden() const { return mHide; }
    bool IsGreyedOut() const { return mGrayed; }
    bool IsMouseIgnored() const { return mIgnoreMouse; }
    bool MouseDblAsSingleClick() const { return mDblAsSingleClick; }
    const IChannelBlend& GetBlend() const { return mBlend; }

protected:
    void SetValue(double v) { mValue.store(v); }

    IEditorDelegate* mPlug;
    IRECT mRECT, mTargetRECT;
    int mParamIdx;
    IChannelBlend mBlend;
    double mClampLo = 0.0, mClampHi = 1.0;
    bool mHide = false, mGrayed = false, mIgnoreMouse = false, mDblAsSingleClick = false;

private:
    std::atomic<double> mValue{0.0};
    std::atomic<double> mDefaultValue{-1.0};
    std::atomic<bool> mDirty{true};
    std::atomic<bool> mRedraw{false};
};
