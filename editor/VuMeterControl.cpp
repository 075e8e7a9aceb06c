/*
 * Turns blocks of audio into a smoothed decibel level, stores it in a plug-in parameter and shows
 * it as a strip frame. Blocks move the level through the smoother, while idle calls lower the
 * parameter directly. Until that fall passes the floor the smoother keeps its own level, so the
 * next block glides on from there, not from the decayed value.
 */
#include "editor/VuMeterControl.h"

#include <cstring>

#include "dsp/LevelFunctions.h"
#include "editor/CaptionTextStyle.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ITextControl.h"
#include "framework/plug/IPlugBase.h"

namespace {

constexpr double kFloorDb = -60.0;
constexpr double kDecayStepDb = -1.2;
constexpr double kSmoothing = 0.9;

// Minimum test first, as the parameter's own limiting does.
double LimitToRange(const IParam& param, double v) {
    if (param.GetMin() > v)
        return param.GetMin();
    if (param.GetMax() < v)
        return param.GetMax();
    return v;
}

} // namespace

VuMeterControl::VuMeterControl(IPlugBase* plug, int x, int y, int paramIdx, IBitmapStrip* bitmap,
                               int blendMethod)
    : IBitmapControl(plug, x, y, paramIdx, bitmap, blendMethod), mPlugBase(plug),
      levelSmoother(kFloorDb, kSmoothing) {}

VuMeterControl::~VuMeterControl() = default;

void VuMeterControl::OnIdle() {
    IParam* param = mPlugBase->GetParam(mParamIdx);
    if (!param)
        return;
    double v = param->Value() + kDecayStepDb;
    // Strict: landing exactly on the floor leaves the smoother alone.
    if (kFloorDb > v) {
        // Restarts the glide from the floor once the fall has passed it, so an older, louder level
        // does not return with the next block.
        levelSmoother.Reset(kFloorDb);
        v = kFloorDb;
    }
    param->Set(LimitToRange(*param, v));
    SetValueFromPlugin(param->GetNormalizedValue());
}

void VuMeterControl::ProcessLevel(double** inputs, int nChans, int nFrames, int paramIdx) {
    IParam* param = mPlugBase->GetParam(paramIdx);
    if (!param)
        return;
    double level = ComputeRms(inputs[0], nFrames);
    // The mean of the channels' RMS values, not the RMS over both channels.
    if (nChans >= 2)
        level = (level + ComputeRms(inputs[1], nFrames)) * 0.5;
    double dB = AmpToDb(level, kFloorDb);
    // A tiny positive level can still lie below the floor: an amplitude of 0.0001 is -80 dB and
    // becomes -60 here.
    if (kFloorDb > dB)
        dB = kFloorDb;
    levelSmoother.SetTarget(dB);
    // One step per block, whatever nFrames is: from -60 towards 0 dB it gives -60 * 0.9 + 0 * 0.1
    // = -54.
    levelSmoother.Tick();
    param->Set(LimitToRange(*param, levelSmoother.GetCurrent()));
    SetValueFromPlugin(param->GetNormalizedValue());
}

VuMeterControl* AttachVuMeterWithLabel(IPlugBase* plug, IGraphics* graphics, IBitmapStrip* bitmap,
                                       int x, int y, int paramIdx, const char* label,
                                       bool alignLeft) {
    auto* meter = new VuMeterControl(plug, x, y, paramIdx, bitmap, IChannelBlend::kBlendNone);
    graphics->AddControl(meter);
    IText style =
        CaptionTextStyle(IText::kStyleNormal, alignLeft ? IText::kAlignNear : IText::kAlignFar);
    const int w = static_cast<int>(std::strlen(label)) * 14;
    const int fh = bitmap->FrameHeight();
    // Four characters take 56 pixels: right-aligned to a 40-pixel meter at x = 100, they run from
    // 84 to 140.
    const int left = alignLeft ? x : x + bitmap->W - w;
    graphics->AddControl(
        new ITextControl(plug, IRECT(left, y + fh + 3, left + w, y + fh + 17), &style, label));
    return meter;
}
