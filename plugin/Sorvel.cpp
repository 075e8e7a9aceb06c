#include "plugin/Sorvel.h"

#include "dsp/GainKernels.h"
#include "editor/ControlBuilders.h"
#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/ChannelPointers.h"
#include "plugin/EditorGraphics.h"
#include "plugin/ProductIdentity.h"

namespace {

constexpr int kNumPresets = 1;
constexpr int kEditorWidth = 454;
constexpr int kEditorHeight = 286;

enum EBitmaps { kBackgroundId = 101, kKnobId = 102, kShadowsId = 103 };

// Once a step leaves the smoother where it was, every later step does too: the rest of the
// block is a plain multiplication by that value. Float samples are widened, multiplied in double
// and rounded once, exactly as the convert-process-convert road would do in three passes.
template <int NumChannels, class Sample>
void ApplyGain(ParamSmoother& smoother, Sample* const* in, Sample* const* out, int nFrames) {
    const int moving = smoother.TickWhileMoving(nFrames, [&](int i, double g) {
        for (int k = 0; k < NumChannels; ++k)
            out[k][i] = static_cast<Sample>(static_cast<double>(in[k][i]) * g);
    });
    const double g = smoother.GetCurrent();
    for (int k = 0; k < NumChannels; ++k)
        ScaleByGain(in[k] + moving, out[k] + moving, nFrames - moving, g);
}

// Channels 0 and 1 where both input and output are present; the smoother steps once per
// frame even when none is.
template <class Sample>
void ProcessGain(IPlugBase* plug, ParamSmoother& smoother, Sample** inputs, Sample** outputs,
                 int nFrames) {
    plug->MarkMirroredSideChains(nFrames);
    Sample* mainIn[2];
    Sample* sideIn[2];
    Sample* out[2];
    GetChannelPointers(plug, inputs, outputs, mainIn, sideIn, out);

    Sample* in[2];
    Sample* dst[2];
    int n = 0;
    for (int k = 0; k < 2; ++k)
        if (mainIn[k] && out[k]) {
            in[n] = mainIn[k];
            dst[n] = out[k];
            ++n;
        }

    if (n == 2)
        ApplyGain<2>(smoother, in, dst, nFrames);
    else if (n == 1)
        ApplyGain<1>(smoother, in, dst, nFrames);
    else
        ApplyGain<0>(smoother, in, dst, nFrames);
}

} // namespace

Sorvel::Sorvel()
    : IPlugVST3(kNumParams, "1-1-0 2-2-0", kNumPresets, sorvel::kProductName, "", sorvel::kVendor,
                sorvel::kVersionNumber, static_cast<int>(sorvel::kUniqueId),
                static_cast<int>(sorvel::kMakerId), 0, false, false, false),
      gainSmoother(std::make_unique<ParamSmoother>(0.0, 0.999)) {
    // Owned here until BindGraphics takes it over, so a throwing step frees it.
    std::unique_ptr<IGraphics> graphics(CreateEditorGraphics(this, kEditorWidth, kEditorHeight, 0));
    graphics->InsertBackgroundImage(kBackgroundId, "resources/img/background.png");

    IParam* gain = GetParam(kGain);
    gain->InitContinuous("Gain", "dB", "", 0.0, -12.0, 12.0, 0.1, 1.0);
    gain->SetMappingExponent(1.0);

    IBitmapStrip knob = graphics->LoadBitmap(kKnobId, "resources/img/knob-gain.png", 180, false);
    AttachKnobWithValueCaption(this, graphics.get(), &knob, 191, 167, kGain, "Gain", nullptr, 0);

    IBitmapStrip shadows = graphics->LoadBitmap(kShadowsId, "resources/img/shadows.png", 1, false);
    auto overlay =
        std::make_unique<IBitmapControl>(this, 0, 0, -1, &shadows, IChannelBlend::kBlendNone);
    overlay->SetIgnoreMouse(true);
    graphics->AddControl(overlay.release());

    BindGraphics(graphics.release());

    FillPresetsFromCurrentState("-", kNumPresets);
    SetDefaultIOLabels();
}

Sorvel::~Sorvel() = default;

void Sorvel::ResetProcessing() {
    // Waits for any other holder of mMutex and leaves the smoother where it is.
    WDL_MutexLock lock(mMutex);
}

void Sorvel::ApplyParameterChange(int paramIdx) {
    WDL_MutexLock lock(mMutex);
    if (paramIdx != kGain)
        return;
    // The target is a linear factor: 0 dB gives 1.0 and -12 dB about 0.251.
    gainSmoother->SetTarget(GetParam(kGain)->DbToAmplitude());
    PushParamToEditor(this, kGain);
}

void Sorvel::ProcessAudioBlock(double** inputs, double** outputs, int nFrames) {
    ProcessGain(this, *gainSmoother, inputs, outputs, nFrames);
}

void Sorvel::ProcessAudioBlock32(float** inputs, float** outputs, int nFrames) {
    ProcessGain(this, *gainSmoother, inputs, outputs, nFrames);
}
