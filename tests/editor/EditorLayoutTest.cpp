/*
 * Tests the assembled editor, from the order and geometry of its controls to the pixels in its
 * back buffer. The expected picture is composed separately from the test images' own pixels and
 * compared exactly, with the caption treated apart because its pixels come from text drawing. Gain
 * changes go through SetGainDb, which sets the parameter and pushes it to the controls before a
 * draw. The frame tests also check the value-to-frame rule on its own, so a wrong picture can be
 * told from a wrong choice of frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "editor/CaptionTextStyle.h"
#include "framework/graphics/ICaptionControl.h"
#include "framework/graphics/IKnobMultiControl.h"
#include "plugin/EditorGraphics.h"
#include "plugin/ProductIdentity.h"
#include "tests/editor/EditorTestSupport.h"

using namespace editor_test;

namespace {

// Right and bottom edges are exclusive, here and in the loops below that stop before R and B.
const IRECT kKnobRect(kKnobX, kKnobY, kKnobX + kKnobW, kKnobY + kKnobFrameH);
const IRECT kCaptionRect(kKnobX, kKnobY + kKnobFrameH + 14, kKnobX + kKnobW,
                         kKnobY + kKnobFrameH + 28);

// Copy weighted by the source alpha at weight 1.0, as the back buffer must receive it.
void BlendOver(Argb& d, const Argb& s) {
    // The general formula is not exact at alpha 0: a destination of 200 over a source of 0 would
    // become 199. Transparent pixels must leave the destination untouched.
    if (s[0] == 0)
        return;
    if (s[0] == 255) {
        d = {255, s[1], s[2], s[3]};
        return;
    }
    // With alpha 128, c is 127, and a source of 100 over 200 gives 100 + 100 * 127 / 256 = 149.
    // The comparison is exact, so the truncating division is part of the expected result.
    const int c = 255 - s[0];
    for (int i = 1; i < 4; ++i)
        d[static_cast<size_t>(i)] =
            s[static_cast<size_t>(i)] +
            (d[static_cast<size_t>(i)] - s[static_cast<size_t>(i)]) * c / 256;
    // Alpha adds up and stops at 255, so an opaque background stays opaque.
    d[0] = std::min(255, d[0] + s[0]);
}

// The editor composed from the images' own pixels, with the knob showing knobFrame.
std::vector<Argb> ComposeEditor(int knobFrame) {
    std::vector<Argb> out(static_cast<size_t>(kEditorW * kEditorH));
    for (int y = 0; y < kEditorH; ++y)
        for (int x = 0; x < kEditorW; ++x) {
            Argb& d = out[static_cast<size_t>(y * kEditorW + x)];
            // The layers follow the order of the controls: background, knob, then shadows over
            // both. The caption is left out, which lets the tests isolate its glyphs as
            // differences.
            d = BackgroundPixel(x, y);
            // Knob pixels are addressed from the knob's own corner, hence the subtraction.
            if (kKnobRect.Contains(x, y))
                BlendOver(d, KnobPixel(knobFrame, x - kKnobX, y - kKnobY));
            BlendOver(d, ShadowPixel(x, y));
        }
    return out;
}

// The bounds start inverted, so the first mismatch sets all four. With a count of 0 they mean
// nothing.
struct Mismatch {
    int count = 0;
    int minX = kEditorW, minY = kEditorH, maxX = -1, maxY = -1;
};

Mismatch Differences(const LICE_IBitmap* bm, const std::vector<Argb>& expected, bool rgbOnly) {
    Mismatch m;
    for (int y = 0; y < kEditorH; ++y)
        for (int x = 0; x < kEditorW; ++x) {
            Argb got = PixelAt(bm, x, y), want = expected[static_cast<size_t>(y * kEditorW + x)];
            // Zeroing both alphas makes pixels that differ only in alpha count as equal.
            if (rgbOnly)
                got[0] = want[0] = 0;
            if (got == want)
                continue;
            ++m.count;
            m.minX = std::min(m.minX, x);
            m.minY = std::min(m.minY, y);
            m.maxX = std::max(m.maxX, x);
            m.maxY = std::max(m.maxY, y);
        }
    return m;
}

// Setting the parameter alone would not reach the knob, which keeps its own value until the push.
void SetGainDb(Layout& l, double dB) {
    l.plug->GetParam(0)->Set(dB);
    PushParamToEditor(l.plug.get(), 0);
}

} // namespace

TEST(EditorLayout, ConstructorStepsBuildFourControlsInDrawingOrder) {
    Layout l;
    EXPECT_EQ(l.plug->GetGUI(), l.gfx);
    EXPECT_EQ(l.gfx->Width(), 454);
    EXPECT_EQ(l.gfx->Height(), 286);
    EXPECT_EQ(l.gfx->FPS(), 25);
    EXPECT_STREQ(l.gfx->GetBundleID(), "com.Tessivane.vst3.Sorvel");
    ASSERT_EQ(l.gfx->NControls(), 4);

    auto* background = dynamic_cast<IBitmapControl*>(l.gfx->GetControl(0));
    auto* knob = dynamic_cast<IKnobMultiControl*>(l.gfx->GetControl(1));
    auto* caption = dynamic_cast<ICaptionControl*>(l.gfx->GetControl(2));
    auto* overlay = dynamic_cast<IBitmapControl*>(l.gfx->GetControl(3));
    ASSERT_TRUE(background && knob && caption && overlay);

    EXPECT_EQ(background->GetRECT(), IRECT(0, 0, 454, 286));
    EXPECT_EQ(background->ParamIdx(), -1);
    EXPECT_EQ(background->GetBlend().mMethod, IChannelBlend::kBlendClobber);
    EXPECT_FALSE(background->IsMouseIgnored());

    EXPECT_EQ(knob->GetRECT(), kKnobRect);
    EXPECT_EQ(knob->GetTargetRECT(), kKnobRect);
    EXPECT_EQ(knob->ParamIdx(), 0);
    EXPECT_EQ(knob->GetBlend().mMethod, IChannelBlend::kBlendNone);
    EXPECT_EQ(knob->GetDirection(), IKnobMultiControl::kVertical);
    EXPECT_EQ(knob->GetGearing(), 4.0);
    EXPECT_EQ(knob->GetBitmap().N, 180);

    EXPECT_EQ(caption->GetRECT(), kCaptionRect);
    EXPECT_EQ(caption->ParamIdx(), 0);
    EXPECT_TRUE(caption->ShowsParamLabel());

    EXPECT_EQ(overlay->GetRECT(), IRECT(0, 0, 454, 286));
    EXPECT_EQ(overlay->ParamIdx(), -1);
    EXPECT_EQ(overlay->GetBlend().mMethod, IChannelBlend::kBlendNone);
    // The overlay covers the whole editor and lies on top, so it has to ignore the mouse or it
    // would take the clicks meant for the knob.
    EXPECT_TRUE(overlay->IsMouseIgnored());

    // Binding pushed Gain's 0.5 as the first value: value and default, nothing marked beyond
    // the dirty flag every new control has.
    for (IControl* c : {l.Knob(), l.Caption()}) {
        EXPECT_EQ(c->GetValue(), 0.5);
        EXPECT_EQ(c->GetDefaultValue(), 0.5);
        EXPECT_TRUE(c->IsDirty());
        EXPECT_FALSE(c->IsRedrawPending());
    }
    // The background has no parameter, so binding gives it no value and its default stays at -1.
    EXPECT_EQ(background->GetDefaultValue(), -1.0);
    ASSERT_NE(l.gfx->GetBackBuffer(), nullptr);
    EXPECT_EQ(l.gfx->GetBackBuffer()->getWidth(), 454);
    EXPECT_EQ(l.gfx->GetBackBuffer()->getHeight(), 286);
    ASSERT_NE(l.gfx->GetScratchBitmap(), nullptr);
    EXPECT_EQ(l.gfx->GetScratchBitmap()->getWidth(), 0);
}

TEST(EditorLayout, CreateEditorGraphicsSetsTheBundleIdentifier) {
    FakePlug plug;
    std::unique_ptr<IGraphics> gfx(CreateEditorGraphics(&plug, 454, 286, 0));
    EXPECT_NE(dynamic_cast<IGraphicsX11*>(gfx.get()), nullptr);
    EXPECT_STREQ(gfx->GetBundleID(), "com.Tessivane.vst3.Sorvel");
    // A rate of 0 selects 25 frames per second; the explicit 60 below is kept.
    EXPECT_EQ(gfx->FPS(), 25);
    EXPECT_EQ(gfx->NControls(), 0);
    std::unique_ptr<IGraphics> fast(CreateEditorGraphics(&plug, 10, 20, 60));
    EXPECT_EQ(fast->FPS(), 60);
    EXPECT_EQ(fast->Width(), 10);
}

// A missing image must not stop the editor from being built, bound or drawn. Its strip has no data
// and no size, and the controls made from it shrink accordingly.
TEST(EditorLayout, MissingImagesGiveControlsWithoutArea) {
    InstallTestImages();
    FakePlug plug;
    auto* gfx = new TestGraphics(&plug, kEditorW, kEditorH, 0);
    gfx->SetBundleID(sorvel::kBundleId);
    gfx->InsertBackgroundImage(301, "resources/img/absent.png");
    IBitmapStrip knob = gfx->LoadBitmap(302, "resources/img/absent-knob.png", 180, false);
    EXPECT_EQ(knob.mData, nullptr);
    AttachKnobWithValueCaption(&plug, gfx, &knob, kKnobX, kKnobY, 0, "Gain", nullptr, 0);
    plug.BindGraphics(gfx);

    EXPECT_EQ(gfx->GetControl(0)->GetRECT(), IRECT());
    EXPECT_EQ(gfx->GetControl(1)->GetRECT(), IRECT(kKnobX, kKnobY, kKnobX, kKnobY));
    // The caption keeps its 14 pixel gap and height, measured from a knob of height 0, but has no
    // width.
    EXPECT_EQ(gfx->GetControl(2)->GetRECT(), IRECT(kKnobX, kKnobY + 14, kKnobX, kKnobY + 28));
    // Even the knob's own corner hits nothing, because a rectangle without area contains no point.
    EXPECT_EQ(gfx->GetMouseControlIdx(kKnobX, kKnobY), -1);
    IRECT all(0, 0, kEditorW, kEditorH);
    gfx->Draw(&all);
    EXPECT_EQ(gfx->presents, 1);
}

TEST(EditorFrames, FrameSelectionTableAndBoundaries) {
    struct Case {
        double v;
        int frame;
    };
    // The frame is 1 + floor(v * 179 + 0.5), so it changes halfway between steps. lo is the first
    // value to show frame 2 and hi the first to show 180; their nextafter neighbours must still
    // give the frame before.
    const double lo = 0.5 / 179, hi = 178.5 / 179;
    // The middle value gives 1 + floor(89.5 + 0.5) = 91. Values outside 0 to 1 take the nearest
    // end frame, and a NaN takes frame 1.
    const Case cases[] = {
        {0.0, 1},
        {1.0, 180},
        {0.5, 91},
        {lo, 2},
        {std::nextafter(lo, 0.0), 1},
        {hi, 180},
        {std::nextafter(hi, 0.0), 179},
        {-0.3, 1},
        {-5.0, 1},
        {1.7, 180},
        {std::nan(""), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameForValue(180, c.v), c.frame) << "value " << c.v;
    for (double v : {0.0, 0.5, 1.0, 7.0})
        EXPECT_EQ(FrameForValue(1, v), 1);
}

TEST(EditorFrames, KnobShowsTheFrameOfTheGainValue) {
    Layout l;
    // The value is (dB + 12) / 24: -6 dB gives 0.25, and 0.25 * 179 + 0.5 = 45.25 selects frame
    // 46. The steps of 0.1 dB around 0 show that 0.0 and 0.1 share frame 91 while -0.1 falls to
    // 90.
    const struct {
        double dB;
        int frame;
    } cases[] = {{-12.0, 1}, {-6.0, 46},  {-0.1, 90},  {0.0, 91}, {0.1, 91},
                 {6.0, 135}, {11.9, 179}, {12.0, 180}, {-11.9, 2}};
    for (const auto& c : cases) {
        SetGainDb(l, c.dB);
        l.Draw(kKnobRect);
        EXPECT_EQ(l.KnobFrameShown(), c.frame) << c.dB << " dB";
    }
}

TEST(EditorFrames, SingleFrameBitmapControlIgnoresItsValue) {
    InstallTestImages();
    FakePlug plug;
    auto* gfx = new TestGraphics(&plug, kEditorW, kEditorH, 0);
    gfx->SetBundleID(sorvel::kBundleId);
    IBitmapStrip toggle = gfx->LoadBitmap(kToggleId, "toggle.png", 1, false);
    // Loaded as a single frame, the strip keeps the full height of an image that holds two toggle
    // frames.
    ASSERT_EQ(toggle.H, 2 * kToggleFrameH);
    auto* c = new IBitmapControl(&plug, 0, 0, 0, &toggle, IChannelBlend::kBlendClobber);
    gfx->AddControl(c);
    plug.BindGraphics(gfx);
    EXPECT_EQ(c->GetRECT(), IRECT(0, 0, kToggleW, 2 * kToggleFrameH));
    for (double v : {0.0, 0.7, 1.0}) {
        c->SetValueFromPlugin(v);
        IRECT all(0, 0, kEditorW, kEditorH);
        gfx->Draw(&all);
        // The sampled point lies in the image's upper half, so it would change if the value were
        // allowed to select a part of the image.
        EXPECT_EQ(PixelAt(gfx->GetBackBuffer(), kToggleW / 2, kToggleFrameH / 2)[1], 1);
    }
}

TEST(EditorCaption, TextIsDisplayTextBlankAndUnit) {
    Layout l;
    auto* caption = dynamic_cast<ICaptionControl*>(l.Caption());
    ASSERT_NE(caption, nullptr);
    // One decimal is shown, and the sign survives rounding: -0.04 reads -0.0.
    const struct {
        double dB;
        const char* text;
    } cases[] = {{0.0, "0.0 dB"},
                 {-0.04, "-0.0 dB"},
                 {12.0, "12.0 dB"},
                 {-12.0, "-12.0 dB"},
                 {3.7, "3.7 dB"}};
    for (const auto& c : cases) {
        // Nothing is pushed here, so the text can only come from the parameter and not from the
        // control's value.
        l.plug->GetParam(0)->Set(c.dB);
        char text[64];
        caption->ComposeText(text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    // ComposeText writes to the caller's buffer and leaves the control's own text empty.
    EXPECT_STREQ(caption->GetText(), "");
}

TEST(EditorCaption, StyleIsBoldCentredTahoma14InCaptionColour) {
    Layout l;
    const IText& s = dynamic_cast<ITextControl*>(l.Caption())->GetTextStyle();
    EXPECT_STREQ(s.mFont, "Tahoma");
    EXPECT_EQ(s.mSize, 14);
    EXPECT_EQ(s.mColor, IColor(255, 216, 216, 255));
    EXPECT_EQ(s.mColor, CaptionTextColor);
    EXPECT_EQ(s.mTextEntryBGColor, IColor(255, 255, 255, 255));
    EXPECT_EQ(s.mTextEntryFGColor, IColor(255, 0, 0, 0));
    EXPECT_EQ(s.mStyle, IText::kStyleBold);
    EXPECT_EQ(s.mAlign, IText::kAlignCenter);
    EXPECT_EQ(s.mOrientation, 0);
    EXPECT_EQ(s.mQuality, IText::kQualityDefault);
}

TEST(EditorRendering, FullDrawIsTheCompositionOfTheImages) {
    Layout l;
    l.DrawAll();
    const Mismatch outside = [&] {
        // Frame 91 belongs to the default gain of 0 dB.
        std::vector<Argb> expected = ComposeEditor(91);
        // The caption's pixels are the text's: take them from the back buffer.
        for (int y = kCaptionRect.T; y < kCaptionRect.B; ++y)
            for (int x = kCaptionRect.L; x < kCaptionRect.R; ++x)
                expected[static_cast<size_t>(y * kEditorW + x)] =
                    PixelAt(l.gfx->GetBackBuffer(), x, y);
        return Differences(l.gfx->GetBackBuffer(), expected, false);
    }();
    EXPECT_EQ(outside.count, 0) << "first at (" << outside.minX << ", " << outside.minY << ")";
    EXPECT_EQ(l.gfx->presents, 1);
    EXPECT_EQ(l.gfx->lastPresented, IRECT(0, 0, kEditorW, kEditorH));
}

TEST(EditorRendering, PartialDrawChangesOnlyTheAreaAndTheDirtyControls) {
    Layout l;
    l.DrawAll();
    LICE_IBitmap* back = l.gfx->GetBackBuffer();
    // Over a wiped back buffer every pixel a pass writes shows.
    auto wipe = [&] {
        // The row span counts pixels and may exceed the width, so it and not kEditorW gives the
        // size to clear, at 4 bytes per pixel.
        std::memset(back->getBits(), 0,
                    static_cast<size_t>(back->getRowSpan()) * static_cast<size_t>(kEditorH) * 4);
    };
    // Inside drawn the composition (the caption's text aside), outside it the wiped pixels.
    auto expectDrawn = [&](const IRECT& drawn, int knobFrame) {
        const std::vector<Argb> composed = ComposeEditor(knobFrame);
        for (int y = 0; y < kEditorH; ++y)
            for (int x = 0; x < kEditorW; ++x) {
                if (kCaptionRect.Contains(x, y))
                    continue;
                // A pixel outside the drawn area must still be zero, which catches any write
                // beyond it.
                const Argb want = drawn.Contains(x, y)
                                      ? composed[static_cast<size_t>(y * kEditorW + x)]
                                      : Argb{0, 0, 0, 0};
                ASSERT_EQ(PixelAt(back, x, y), want) << x << ", " << y;
            }
        EXPECT_EQ(l.gfx->lastPresented, drawn);
    };

    // Nothing dirty: part of the knob is redrawn alone.
    wipe();
    // Lies wholly inside the knob. With no control dirty, the drawn area must not grow beyond it.
    const IRECT inKnob(kKnobX + 10, kKnobY + 5, kKnobX + 40, kKnobY + 25);
    l.Draw(inKnob);
    expectDrawn(inKnob, 91);

    // A drag up by one frame height (to +6 dB) leaves the knob dirty; a pass for a corner far
    // from it, as an Expose makes, draws it and its caption too before cleaning them.
    IMouseModifiers left(true);
    // The pointer travels exactly kKnobFrameH pixels upwards. At a gearing of 4 that is a quarter
    // of the range: 0.5 + 0.25 = 0.75, which is frame 135.
    l.gfx->OnMouseDown(kKnobX + 10, kKnobY + kKnobFrameH - 1, &left);
    l.gfx->OnMouseDrag(kKnobX + 10, kKnobY - 1, &left);
    l.gfx->OnMouseUp(kKnobX + 10, kKnobY - 1, &left);
    ASSERT_TRUE(l.Knob()->IsDirty());
    wipe();
    l.Draw(IRECT(0, 0, 20, 20));
    // The requested corner is joined with the dirty knob and caption, so the area runs from the
    // origin to the caption's far corner.
    expectDrawn(IRECT(0, 0, kCaptionRect.R, kCaptionRect.B), 135);
    EXPECT_FALSE(l.Knob()->IsDirty());
}

TEST(EditorRendering, CaptionGlyphsLieCentredInsideTheCaptionRectangle) {
    Layout l;
    l.DrawAll();
    // The composition lacks only the caption, so whatever differs is its ink and the bounds
    // enclose the glyphs.
    const Mismatch ink = Differences(l.gfx->GetBackBuffer(), ComposeEditor(91), true);
    // Needed before the bounds are read: with no ink at all, their inverted start values would
    // pass all four checks below.
    ASSERT_GT(ink.count, 20);
    EXPECT_GE(ink.minX, kCaptionRect.L);
    EXPECT_LT(ink.maxX, kCaptionRect.R);
    EXPECT_GE(ink.minY, kCaptionRect.T);
    EXPECT_LT(ink.maxY, kCaptionRect.B);
    // maxX is the last inked column, so 1 is added to match the rectangle's exclusive right edge.
    const double inkCentre = (ink.minX + ink.maxX + 1) / 2.0;
    const double rectCentre = (kCaptionRect.L + kCaptionRect.R) / 2.0;
    EXPECT_LE(std::fabs(inkCentre - rectCentre), 1.0);

    int fullyCovered = 0;
    for (int y = kCaptionRect.T; y < kCaptionRect.B; ++y)
        for (int x = kCaptionRect.L; x < kCaptionRect.R; ++x) {
            const Argb p = PixelAt(l.gfx->GetBackBuffer(), x, y);
            // Only pixels a glyph covers completely have exactly the caption colour; partly
            // covered edges are mixed with what lies beneath.
            fullyCovered += p[1] == 216 && p[2] == 216 && p[3] == 255;
        }
    EXPECT_GT(fullyCovered, 10);
}

TEST(EditorRendering, LongerCaptionTextWidensTheInkAroundTheSameCentre) {
    Layout l;
    l.DrawAll();
    const Mismatch narrow = Differences(l.gfx->GetBackBuffer(), ComposeEditor(91), true);
    SetGainDb(l, -12.0);
    l.DrawAll();
    // The knob has moved to frame 1, and comparing against frame 91 would count its pixels as ink.
    const Mismatch wide = Differences(l.gfx->GetBackBuffer(), ComposeEditor(1), true);
    EXPECT_GT(wide.maxX - wide.minX, narrow.maxX - narrow.minX);
    // The sum of both ends is twice the centre, so a difference of 2 allows the centre to shift by
    // one pixel.
    EXPECT_LE(std::abs((wide.minX + wide.maxX) - (narrow.minX + narrow.maxX)), 2);
}
