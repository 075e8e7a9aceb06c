#pragma once

#include <memory>

#include "dsp/ParamSmoother.h"
#include "framework/vst3/IPlugVST3.h"

// TV Sorvel: a gain stage whose gain glides sample by sample towards each new setting.
class Sorvel : public IPlugVST3 {
public:
    enum EParams { kGain = 0, kNumParams };

    Sorvel();
    ~Sorvel() override;

    void ResetProcessing() override;
    void ApplyParameterChange(int paramIdx) override;
    void ProcessAudioBlock(double** inputs, double** outputs, int nFrames) override;
    void ProcessAudioBlock32(float** inputs, float** outputs, int nFrames) override;

    const ParamSmoother& GainSmoother() const { return *gainSmoother; }

private:
    std::unique_ptr<ParamSmoother> gainSmoother;
};
