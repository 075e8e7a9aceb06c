#pragma once

#include "dsp/ParamSmoother.h"
#include "framework/graphics/IBitmapControl.h"

class IPlugBase;

// A level meter: shows a parameter that holds a level in decibels as one frame of a strip.
// ProcessLevel measures and smooths a block; each idle call lets the level fall by 1.2 dB.
// Neither locks anything: on one meter, ProcessLevel must not overlap OnIdle or drawing.
class VuMeterControl : public IBitmapControl {
public:
    VuMeterControl(IPlugBase* plug, int x, int y, int paramIdx, IBitmapStrip* bitmap,
                   int blendMethod);
    ~VuMeterControl() override;

    void OnIdle() override;

    // Reads inputs[0], and inputs[1] when nChans >= 2, nFrames samples each, and stores the
    // smoothed level in parameter paramIdx. An index that names no parameter changes nothing.
    void ProcessLevel(double** inputs, int nChans, int nFrames, int paramIdx);

    const ParamSmoother& GetLevelSmoother() const { return levelSmoother; }

private:
    // The meter stores levels in the plug-in's parameters, which the drawing kit cannot reach.
    IPlugBase* mPlugBase;
    ParamSmoother levelSmoother;
};

// A meter at (x, y) with a normal label 3 pixels below its first frame, 14 pixels per
// character, starting at the meter's left edge or ending at its right edge.
VuMeterControl* AttachVuMeterWithLabel(IPlugBase* plug, IGraphics* graphics, IBitmapStrip* bitmap,
                                       int x, int y, int paramIdx, const char* label,
                                       bool alignLeft);
