/*
 * Applies one smoothed gain to up to two channels and sets up the editor that controls it. The
 * constructor prepares the smoother, the Gain parameter and the controls, then hands the graphics
 * to the plug-in. A parameter change only moves the smoother's target; each audio block advances
 * the smoother and writes input times gain, sample by sample while it moves and in bulk
 * afterwards.
 */
#include "plugin/Sorvel.h"

#include <immintrin.h>

#include "editor/ControlBuilders.h"
#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/ResourceLookup.h"
#include "framework/view/x11/IGraphicsX11.h"
#include "plugin/ChannelPointers.h"
#include "plugin/Factory.h"

namespace {

constexpr int kNumPresets = 1;
constexpr int kVersion = 0x00020501;
constexpr int kEditorWidth = 454;
constexpr int kEditorHeight = 286;

enum EBitmaps { kBackgroundId = 101, kKnobId = 102, kShadowsId = 103 };

// Four products per instruction where the processor has AVX; each is the same single
// multiplication as the scalar loop, which serves older processors.
__attribute__((target("avx"))) void ScaleAvx(const double* src, double* dst, int j, int to,
                                             double g) {
    const __m256d gg = _mm256_set1_pd(g);
    // Eight samples per pass with unaligned access, as j may start anywhere. From j = 3 to 13, one
    // pass covers 3 to 10 and the loop below does 11 and 12.
    for (; j + 8 <= to; j += 8) {
        const __m256d a = _mm256_mul_pd(_mm256_loadu_pd(src + j), gg);
        const __m256d b = _mm256_mul_pd(_mm256_loadu_pd(src + j + 4), gg);
        _mm256_storeu_pd(dst + j, a);
        _mm256_storeu_pd(dst + j + 4, b);
    }
    for (; j < to; ++j)
        dst[j] = src[j] * g;
}

void Scale(const double* src, double* dst, int from, int to, double g) {
    static const bool avx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
    if (avx) {
        ScaleAvx(src, dst, from, to, g);
        return;
    }
    for (int j = from; j < to; ++j)
        dst[j] = src[j] * g;
}

// Once a step leaves the smoother where it was, every later step does too: the rest of the
// block is a plain multiplication by that value.
template <int NumChannels>
void ApplyGain(ParamSmoother& smoother, double* const* in, double* const* out, int nFrames) {
    // The returned count is where the bulk part takes over: if 100 of 512 samples were still
    // moving, Scale handles 100 to 511.
    const int moving = smoother.TickWhileMoving(nFrames, [&](int i, double g) {
        for (int k = 0; k < NumChannels; ++k)
            out[k][i] = in[k][i] * g;
    });
    const double g = smoother.GetCurrent();
    for (int k = 0; k < NumChannels; ++k)
        Scale(in[k], out[k], moving, nFrames, g);
}

} // namespace

// The smoother starts at 0.0, so the first setting is approached from silence: one sample towards
// 1.0 gives about 0.001.
Sorvel::Sorvel()
    : IPlugVST3(kNumParams, "1-1-0 2-2-0", kNumPresets, "TV Sorvel", "", "Tessivane", kVersion,
                static_cast<int>(sorvel::kUniqueId), static_cast<int>(sorvel::kMakerId), 0, false,
                false, false),
      gainSmoother(std::make_unique<ParamSmoother>(0.0, 0.999)) {
    // Owned here until BindGraphics hands it over, so a throwing step frees it.
    auto graphics = std::make_unique<IGraphicsX11>(this, kEditorWidth, kEditorHeight, 0);
    graphics->SetBundleID(kSorvelBundleId);
    graphics->InsertBackgroundImage(kBackgroundId, "resources/img/background.png");

    IParam* gain = GetParam(kGain);
    gain->InitContinuous("Gain", "dB", "", 0.0, -12.0, 12.0, 0.1, 1.0);
    gain->SetMappingExponent(1.0);

    IBitmapStrip knob = graphics->LoadBitmap(kKnobId, "resources/img/knob-gain.png", 180, false);
    AttachKnobWithValueCaption(this, graphics.get(), &knob, 191, 167, kGain, "Gain", nullptr, 0);

    IBitmapStrip shadows = graphics->LoadBitmap(kShadowsId, "resources/img/shadows.png", 1, false);
    auto overlay =
        std::make_unique<IBitmapControl>(this, 0, 0, -1, &shadows, IChannelBlend::kBlendNone);
    // Added last, the shadows draw over the knob; ignoring the mouse lets clicks reach the knob
    // beneath.
    overlay->SetIgnoreMouse(true);
    graphics->AddControl(overlay.release());

    BindGraphics(graphics.release());

    // Reads the current parameter values, so Gain must be initialised before this.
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
    MarkMirroredSideChains(nFrames);
    double* mainIn[2];
    double* sideIn[2];
    double* out[2];
    GetChannelPointers(this, inputs, outputs, mainIn, sideIn, out);

    double* in[2];
    double* dst[2];
    int n = 0;
    // Packs the usable channels to the front: if only the second has both an input and an output,
    // it takes slot 0 and n is 1.
    for (int k = 0; k < 2; ++k)
        if (mainIn[k] && out[k]) {
            in[n] = mainIn[k];
            dst[n] = out[k];
            ++n;
        }

    // Even without a usable channel the smoother must advance, so a glide takes the same time
    // whether or not anything is written.
    if (n == 2)
        ApplyGain<2>(*gainSmoother, in, dst, nFrames);
    else if (n == 1)
        ApplyGain<1>(*gainSmoother, in, dst, nFrames);
    else
        ApplyGain<0>(*gainSmoother, in, dst, nFrames);
}
