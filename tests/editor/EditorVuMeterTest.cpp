/*
 * Feeds a VU meter control with audio blocks, idle steps and redraws, and compares three things
 * that must move together: the level parameter in dB, the control's own normalized value and the
 * state of its smoother. Tests build a fresh Meter, and most go through Attach, which adds the
 * controls and binds the graphics. Update then raises or lowers the level, while OnIdle lets the
 * stored value fall by 1.2 dB a step. Many expected numbers follow from a smoother that starts at
 * -60 and keeps 0.9 of its old value per block.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/LevelFunctions.h"
#include "editor/VuMeterControl.h"
#include "framework/graphics/ITextControl.h"
#include "plugin/ProductIdentity.h"
#include "tests/editor/EditorTestSupport.h"

using namespace editor_test;

namespace {

constexpr int kMeterX = 300, kMeterY = 40;

// Gain, then three level parameters with different lower ends.
struct Meter {
    Meter() : plug(4) {
        plug.GetParam(1)->InitContinuous("Level", "dB", "", 0.0, -90.0, 0.0, 0.1, 1.0);
        plug.GetParam(2)->InitContinuous("Level40", "dB", "", 0.0, -40.0, 0.0, 0.1, 1.0);
        plug.GetParam(3)->InitContinuous("Level60", "dB", "", 0.0, -60.0, 0.0, 0.1, 1.0);
        InstallTestImages();
        gfx = new TestGraphics(&plug, kEditorW, kEditorH, 0);
        gfx->SetBundleID(sorvel::kBundleId);
        strip = gfx->LoadBitmap(kMeterId, "meter.png", kMeterFrames, false);
    }
    // The graphics object belongs to the plug once Attach has bound it. Tests that call the
    // builder directly never bind it, so it has to be deleted here.
    ~Meter() {
        if (!plug.GetGUI())
            delete gfx;
    }
    VuMeterControl* Attach(int paramIdx) {
        VuMeterControl* m =
            AttachVuMeterWithLabel(&plug, gfx, &strip, kMeterX, kMeterY, paramIdx, "L", false);
        plug.BindGraphics(gfx);
        return m;
    }
    // Constant samples have an RMS equal to their amplitude, so 1.0 measures 0 dB. From the floor,
    // one such block gives 0.9 * -60 + 0.1 * 0 = -54.
    void Update(VuMeterControl* m, double amplitude, int paramIdx) {
        std::vector<double> block(64, amplitude);
        double* chans[] = {block.data()};
        m->ProcessLevel(chans, 1, 64, paramIdx);
    }
    // Draws just the meter's rectangle and takes the frame number from element 1 of the pixel at
    // the frame's centre, so it depends on the installed test images.
    int FrameShown(VuMeterControl* m) {
        IRECT area = m->GetRECT();
        gfx->Draw(&area);
        return PixelAt(gfx->GetBackBuffer(), kMeterX + kMeterW / 2, kMeterY + kMeterFrameH / 2)[1];
    }

    FakePlug plug;
    TestGraphics* gfx;
    IBitmapStrip strip;
};

} // namespace

TEST(EditorVuMeter, BuilderPlacesMeterAndLabel) {
    for (bool alignLeft : {false, true}) {
        Meter t;
        VuMeterControl* m =
            AttachVuMeterWithLabel(&t.plug, t.gfx, &t.strip, kMeterX, kMeterY, 1, "L", alignLeft);
        ASSERT_EQ(t.gfx->NControls(), 2);
        EXPECT_EQ(t.gfx->GetControl(0), m);
        EXPECT_EQ(m->GetRECT(), IRECT(kMeterX, kMeterY, kMeterX + kMeterW, kMeterY + kMeterFrameH));
        EXPECT_EQ(m->GetBlend().mMethod, IChannelBlend::kBlendNone);
        EXPECT_EQ(m->ParamIdx(), 1);
        EXPECT_EQ(m->GetLevelSmoother().GetCurrent(), -60.0);
        EXPECT_EQ(m->GetLevelSmoother().GetCoefficient(), 0.9);
        auto* label = dynamic_cast<ITextControl*>(t.gfx->GetControl(1));
        ASSERT_NE(label, nullptr);
        // The label is a 14 by 14 box, 3 pixels below the meter. It is flush with the meter's left
        // edge or with its right one, hence the 14 taken off.
        const int left = alignLeft ? kMeterX : kMeterX + kMeterW - 14;
        EXPECT_EQ(label->GetRECT(),
                  IRECT(left, kMeterY + kMeterFrameH + 3, left + 14, kMeterY + kMeterFrameH + 17));
        EXPECT_EQ(label->GetTextStyle().mStyle, IText::kStyleNormal);
        EXPECT_EQ(label->GetTextStyle().mAlign, alignLeft ? IText::kAlignNear : IText::kAlignFar);
        EXPECT_STREQ(label->GetText(), "L");
    }
    Meter t;
    AttachVuMeterWithLabel(&t.plug, t.gfx, &t.strip, kMeterX, kMeterY, 1, "", false);
    EXPECT_EQ(t.gfx->GetControl(1)->GetRECT().W(), 0);
}

TEST(EditorVuMeter, FiftyDecayStepsReachExactlyTheFloor) {
    Meter t;
    VuMeterControl* m = t.Attach(1);
    t.Update(m, 1.0, 1); // moves the smoother off the floor, to -54
    IParam* p = t.plug.GetParam(1);
    p->Set(0.0);
    for (int step = 1; step <= 49; ++step)
        m->OnIdle();
    // 49 steps of 1.2 dB lead from 0 to about -58.8, one step short of the floor. The smoother
    // keeps its -54 until the floor is reached.
    EXPECT_GT(p->Value(), -60.0);
    EXPECT_EQ(m->GetLevelSmoother().GetCurrent(), -54.0);
    m->OnIdle();
    EXPECT_EQ(p->Value(), -60.0);
    EXPECT_EQ(m->GetLevelSmoother().GetCurrent(), -60.0);
    EXPECT_EQ(m->GetValue(), p->ToNormalized(-60.0));

    // Every later step computes -61.2: the smoother is reset again and -60 stored.
    t.Update(m, 1.0, 3);
    ASSERT_EQ(m->GetLevelSmoother().GetCurrent(), -54.0);
    m->OnIdle();
    EXPECT_EQ(p->Value(), -60.0);
    EXPECT_EQ(m->GetLevelSmoother().GetCurrent(), -60.0);
    // Once the meter shows the floor, a further step marks nothing.
    IRECT all(0, 0, kEditorW, kEditorH);
    t.gfx->Draw(&all);
    t.gfx->Draw(&all);
    // The meter has to be clean at this point, or the last check could not tell whether the idle
    // step marked it.
    ASSERT_FALSE(m->IsDirty());
    m->OnIdle();
    EXPECT_EQ(p->Value(), -60.0);
    EXPECT_FALSE(m->IsDirty());
}

TEST(EditorVuMeter, RedrawCycleStepsAFallingMeterEveryFourthTick) {
    Meter t;
    VuMeterControl* m = t.Attach(1);
    IRECT all(0, 0, kEditorW, kEditorH);
    t.gfx->Draw(&all);
    int ticks = 0;
    // The test makes no idle call itself; the fall must come out of the IsDirty and Draw cycle.
    // The tick limit ends the loop should the meter stop falling.
    while (t.plug.GetParam(1)->Value() > -60.0 && ticks < 1000) {
        ++ticks;
        IRECT area;
        if (t.gfx->IsDirty(&area))
            t.gfx->Draw(&area);
    }
    // The first step comes on tick 2 and the others follow every 4 ticks, so the 50th falls on 2 +
    // 49 * 4 = 198.
    EXPECT_EQ(ticks, 4 * 50 - 2);
    EXPECT_EQ(m->GetValue(), t.plug.GetParam(1)->ToNormalized(-60.0));
}

TEST(EditorVuMeter, DecayStopsAtAHigherParameterMinimumWithoutResetting) {
    Meter t;
    VuMeterControl* m = t.Attach(2);
    t.Update(m, 1.0, 2);
    // The smoothed level is -54, but this parameter ends at -40 and limits what is stored.
    EXPECT_EQ(t.plug.GetParam(2)->Value(), -40.0);
    t.plug.GetParam(2)->Set(0.0);
    for (int i = 0; i < 100; ++i)
        m->OnIdle();
    // From -40 a further step computes -41.2, which is limited to -40 again. That never gets down
    // to -60, the point where the smoother is reset, so it still holds -54.
    EXPECT_EQ(t.plug.GetParam(2)->Value(), -40.0);
    EXPECT_EQ(m->GetValue(), 0.0);
    EXPECT_EQ(m->GetLevelSmoother().GetCurrent(), -54.0);
}

TEST(EditorVuMeter, UpdatesSmoothTheMeasuredLevel) {
    Meter t;
    VuMeterControl* m = t.Attach(3);
    t.Update(m, 1.0, 3);
    EXPECT_EQ(t.plug.GetParam(3)->Value(), -54.0);
    EXPECT_EQ(m->GetValue(), t.plug.GetParam(3)->ToNormalized(-54.0));
    for (int k = 1; k <= 3; ++k) {
        t.Update(m, 0.0, 3);
        // Silence aims at -60, so the 6 dB left above the floor shrink by a factor of 0.9 per
        // block: -54.6, -55.14, -55.626.
        EXPECT_NEAR(t.plug.GetParam(3)->Value(), -60.0 + 6.0 * std::pow(0.9, k), 1e-12);
    }
    std::vector<double> empty;
    double* none[] = {empty.data()};
    m->ProcessLevel(none, 1, 0, 3);
    EXPECT_EQ(m->GetLevelSmoother().GetTarget(), -60.0);
}

TEST(EditorVuMeter, LevelIsTheMeanOfTheFirstTwoChannelsRms) {
    // The sine runs through four whole periods of 16 samples, which makes its RMS 1/sqrt(2). The
    // loud third channel would lift the three-channel mean to about -4.9 dB if it were counted.
    std::vector<double> sine(64), silence(64, 0.0), loud(64, 1.0);
    for (int i = 0; i < 64; ++i)
        sine[static_cast<size_t>(i)] = std::sin(2.0 * M_PI * i / 16.0);
    const double rms = ComputeRms(sine.data(), 64);
    double* chans[] = {sine.data(), silence.data(), loud.data()};
    const struct {
        int nChans;
        double target;
    } cases[] = {{1, 20.0 * std::log10(rms)},
                 {2, 20.0 * std::log10(rms * 0.5)},
                 {3, 20.0 * std::log10(rms * 0.5)}};
    for (const auto& c : cases) {
        Meter t;
        VuMeterControl* m = t.Attach(1);
        m->ProcessLevel(chans, c.nChans, 64, 1);
        EXPECT_NEAR(m->GetLevelSmoother().GetTarget(), c.target, 1e-12);
    }
    // The targets above are built from ComputeRms itself; these fixed values tie them to absolute
    // levels. Halving the RMS takes off another 6.02 dB.
    EXPECT_NEAR(cases[0].target, -3.0103, 1e-4);
    EXPECT_NEAR(cases[1].target, -9.0309, 1e-4);
}

TEST(EditorVuMeter, FramesSpreadEvenlyInDecibels) {
    Meter t;
    VuMeterControl* m = t.Attach(3);
    IParam* p = t.plug.GetParam(3);
    // One frame per dB, counted from 1: -30 dB is 30 above the floor and shows frame 31.
    for (auto [dB, frame] : {std::pair{-60.0, 1}, {-30.0, 31}, {0.0, 61}}) {
        p->Set(dB);
        m->SetValueFromPlugin(p->GetNormalizedValue());
        EXPECT_EQ(t.FrameShown(m), frame) << dB;
    }
}

TEST(EditorVuMeter, UpdateIntoAnotherParameterIsShownUntilTheNextDecay) {
    Meter t;
    VuMeterControl* m = t.Attach(1);
    t.Update(m, 1.0, 3);
    EXPECT_EQ(t.plug.GetParam(3)->Value(), -54.0);
    EXPECT_EQ(t.plug.GetParam(1)->Value(), 0.0);
    // The control takes the value of the parameter that was updated, here -54 on a -60 to 0 scale,
    // although it is attached to parameter 1.
    EXPECT_EQ(m->GetValue(), t.plug.GetParam(3)->GetNormalizedValue());
    // Decay works on the attached parameter, still at 0, and the control follows it to -1.2.
    m->OnIdle();
    EXPECT_EQ(t.plug.GetParam(1)->Value(), -1.2);
    EXPECT_EQ(m->GetValue(), t.plug.GetParam(1)->GetNormalizedValue());
}

TEST(EditorVuMeter, UnknownParameterChangesNothing) {
    Meter t;
    VuMeterControl* m = t.Attach(1);
    // The plug has four parameters, so index 9 does not exist, and the level must not even reach
    // the smoother.
    t.Update(m, 1.0, 9);
    EXPECT_EQ(m->GetLevelSmoother().GetCurrent(), -60.0);
    VuMeterControl unbound(&t.plug, 0, 0, -1, &t.strip, IChannelBlend::kBlendNone);
    unbound.OnIdle();
    EXPECT_EQ(unbound.GetValue(), 0.0);
}
