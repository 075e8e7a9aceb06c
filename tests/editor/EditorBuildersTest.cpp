/*
 * Tests the builder functions that add knobs, captions, labels and toggles to an editor surface.
 * Most tests create a Surface, call one builder and read the controls back by index, which follows
 * the order of adding. Geometry and text style can be checked without binding the surface to the
 * plug-in; the toggle test binds it, because it also draws and looks at host calls. The last test
 * uses a complete Layout to follow a parameter value into its controls.
 */
#include <gtest/gtest.h>

#include "editor/CaptionTextStyle.h"
#include "framework/graphics/ICaptionControl.h"
#include "framework/graphics/IKnobMultiControl.h"
#include "framework/graphics/IToggleButtonControl.h"
#include "plugin/ProductIdentity.h"
#include "tests/editor/EditorTestSupport.h"

using namespace editor_test;

namespace {

// Holds a fake plug-in, a graphics object and two loaded strips. The images must be installed
// before LoadBitmap asks for them.
struct Surface {
    Surface() {
        InstallTestImages();
        gfx = new TestGraphics(&plug, kEditorW, kEditorH, 0);
        gfx->SetBundleID(sorvel::kBundleId);
        knob = gfx->LoadBitmap(102, "knob-gain.png", 180, false);
        toggle = gfx->LoadBitmap(kToggleId, "toggle.png", 2, false);
    }
    ~Surface() {
        // Binding hands the graphics object to the plug-in, so it is deleted here only if Bind was
        // never called. This body runs before plug is destroyed, so controls never outlive the
        // plug-in they point to.
        if (!plug.GetGUI())
            delete gfx;
    }
    void Bind() { plug.BindGraphics(gfx); }

    FakePlug plug;
    TestGraphics* gfx;
    IBitmapStrip knob, toggle;
};

void ExpectCaptionStyle(const IText& s, int style) {
    EXPECT_STREQ(s.mFont, "Tahoma");
    EXPECT_EQ(s.mSize, 14);
    EXPECT_EQ(s.mColor, CaptionTextColor);
    EXPECT_EQ(s.mStyle, style);
    EXPECT_EQ(s.mAlign, IText::kAlignCenter);
    EXPECT_EQ(s.mCached, nullptr);
}

} // namespace

TEST(EditorBuilders, CaptionColourAndTwentyFive) {
    EXPECT_EQ(CaptionTextColor, IColor(255, 216, 216, 255));
    EXPECT_EQ(GetTwentyFive(), 25);
}

TEST(EditorBuilders, KnobWithValueCaptionRectangles) {
    // The offset moves the caption alone: it starts 14 pixels below the knob with offset 0 and 24
    // below with offset 10, and stays 14 high.
    for (int yOffset : {0, 10}) {
        Surface s;
        IKnobMultiControl* knob = AttachKnobWithValueCaption(&s.plug, s.gfx, &s.knob, 191, 167, 0,
                                                             "Gain", nullptr, yOffset);
        ASSERT_EQ(s.gfx->NControls(), 2);
        EXPECT_EQ(s.gfx->GetControl(0), knob);
        EXPECT_EQ(knob->GetRECT(), IRECT(191, 167, 191 + kKnobW, 167 + kKnobFrameH));
        auto* caption = dynamic_cast<ICaptionControl*>(s.gfx->GetControl(1));
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->GetRECT(), IRECT(191, 167 + kKnobFrameH + yOffset + 14, 191 + kKnobW,
                                            167 + kKnobFrameH + yOffset + 28));
        EXPECT_EQ(caption->GetTargetRECT(), caption->GetRECT());
        ExpectCaptionStyle(caption->GetTextStyle(), IText::kStyleBold);
    }
}

TEST(EditorBuilders, KnobWithOutTextHandsTheStyleToTheCaller) {
    Surface s;
    IText* style = nullptr;
    AttachKnobWithValueCaption(&s.plug, s.gfx, &s.knob, 10, 20, 0, "Gain", &style, 0);
    // Asking for the style suppresses the caption, so only the knob is added, and the returned
    // style belongs to the caller.
    EXPECT_EQ(s.gfx->NControls(), 1);
    ASSERT_NE(style, nullptr);
    ExpectCaptionStyle(*style, IText::kStyleBold);

    // A layout can then place the caption itself.
    EXPECT_EQ(AttachValueCaption(&s.plug, s.gfx, &s.knob, style, 10, 20, 0), 1);
    // Deleting the style before the checks below shows that the caption works from its own copy.
    delete style;
    EXPECT_EQ(s.gfx->GetControl(1)->GetRECT(),
              IRECT(10, 20 + kKnobFrameH + 14, 10 + kKnobW, 20 + kKnobFrameH + 28));
    ExpectCaptionStyle(dynamic_cast<ITextControl*>(s.gfx->GetControl(1))->GetTextStyle(),
                       IText::kStyleBold);
}

TEST(EditorBuilders, ValueCaptionReturnsItsIndexAndCopiesTheStyle) {
    Surface s;
    // Two fillers take indices 0 and 1, so a returned 2 is the real position and not a constant.
    s.gfx->AddControl(new CountingControl(&s.plug, IRECT(0, 0, 1, 1)));
    s.gfx->AddControl(new CountingControl(&s.plug, IRECT(0, 0, 1, 1)));
    IText style(20, IColor(255, 1, 2, 3), "Mono", IText::kStyleItalic, IText::kAlignFar);
    EXPECT_EQ(AttachValueCaption(&s.plug, s.gfx, &s.toggle, &style, 5, 50, 0), 2);
    style.mSize = 99;
    const IText& kept = dynamic_cast<ITextControl*>(s.gfx->GetControl(2))->GetTextStyle();
    EXPECT_EQ(kept.mSize, 20);
    EXPECT_STREQ(kept.mFont, "Mono");
    EXPECT_EQ(kept.mAlign, IText::kAlignFar);
    EXPECT_EQ(s.gfx->GetControl(2)->GetRECT(),
              IRECT(5, 50 + kToggleFrameH + 14, 5 + kToggleW, 50 + kToggleFrameH + 28));
}

TEST(EditorBuilders, LabelGoesThreePixelsBelowTheGivenBottom) {
    Surface s;
    ITextControl* label = AttachLabel(&s.plug, s.gfx, 80, 100, 40, 30, "Drive");
    // The top is 100 + 30 + 3 = 133 and the height 14; the label starts at x = 40 and is 80 wide.
    EXPECT_EQ(label->GetRECT(), IRECT(40, 133, 120, 147));
    EXPECT_EQ(label->ParamIdx(), -1);
    EXPECT_STREQ(label->GetText(), "Drive");
    ExpectCaptionStyle(label->GetTextStyle(), IText::kStyleBold);
    // Only the sum of top and height matters: 90 + 40 gives the same 130 as 100 + 30. A null text
    // becomes an empty string.
    EXPECT_EQ(AttachLabel(&s.plug, s.gfx, 80, 90, 40, 40, nullptr)->GetRECT(), label->GetRECT());
    EXPECT_STREQ(dynamic_cast<ITextControl*>(s.gfx->GetControl(1))->GetText(), "");
}

TEST(EditorBuilders, ToggleLabelIsCentredAboveTheToggle) {
    Surface s;
    IToggleButtonControl* toggle =
        AttachToggleWithLabel(&s.plug, s.gfx, &s.toggle, 100, 60, 0, "Mute");
    EXPECT_EQ(toggle->GetRECT(), IRECT(100, 60, 130, 80));
    EXPECT_TRUE(toggle->ClicksEnabled());
    auto* label = dynamic_cast<ITextControl*>(s.gfx->GetControl(1));
    ASSERT_NE(label, nullptr);
    // Four characters at 14 pixels each make a width of 56, centred on the toggle's middle at x =
    // 115: 87 to 143.
    EXPECT_EQ(label->GetRECT(), IRECT(100 - 13, 60 - 17, 100 + 43, 60 - 3));
    EXPECT_EQ(label->GetTextStyle().mStyle, IText::kStyleNormal);
    EXPECT_EQ(label->GetTextStyle().mAlign, IText::kAlignCenter);

    // Half of 31 rounds down to 15, so the centre stays at 115 and the label does not move.
    IBitmapStrip wider = s.toggle;
    wider.W = 31;
    AttachToggleWithLabel(&s.plug, s.gfx, &wider, 100, 60, 0, "Mute");
    EXPECT_EQ(s.gfx->GetControl(3)->GetRECT(), label->GetRECT());
    AttachToggleWithLabel(&s.plug, s.gfx, &s.toggle, 100, 60, 0, "");
    // An empty text gives a label of zero width at the centre, still 14 high.
    EXPECT_EQ(s.gfx->GetControl(5)->GetRECT(), IRECT(115, 43, 115, 57));
}

TEST(EditorBuilders, ToggleFlipsOnLeftClicksOnlyAndShowsFrameTwoAtOne) {
    Surface s;
    s.plug.pushToEditor = false;
    IToggleButtonControl* toggle = AttachToggleWithLabel(&s.plug, s.gfx, &s.toggle, 0, 20, 0, "On");
    s.gfx->GetControl(1)->SetHidden(true);
    // The bottom of the gain range is 0.0 when normalized, so the toggle starts in its off
    // position once bound.
    s.plug.GetParam(0)->Set(-12.0);
    s.Bind();
    ASSERT_EQ(toggle->GetValue(), 0.0);
    // The test image stores its frame number in the first colour channel, so one pixel from the
    // toggle's middle tells which frame was drawn.
    const auto frameShown = [&] {
        IRECT area = toggle->GetRECT();
        s.gfx->Draw(&area);
        return PixelAt(s.gfx->GetBackBuffer(), kToggleW / 2, 20 + kToggleFrameH / 2)[1];
    };
    EXPECT_EQ(frameShown(), 1);
    IMouseModifiers left(true), right(false, true);
    toggle->OnMouseDown(5, 25, &left);
    EXPECT_EQ(toggle->GetValue(), 1.0);
    EXPECT_EQ(s.plug.calls.back().kind, HostCall::kPerform);
    EXPECT_EQ(s.plug.calls.back().value, 1.0);
    EXPECT_EQ(frameShown(), 2);
    toggle->OnMouseDown(5, 25, &right);
    toggle->OnMouseDoubleClick(5, 25, &left);
    EXPECT_EQ(toggle->GetValue(), 1.0);
    toggle->OnMouseDown(5, 25, &left);
    EXPECT_EQ(toggle->GetValue(), 0.0);
    // Rounding to the nearest frame would show frame 2 for 0.6, but a toggle shows it only at 1.0.
    // The click that follows treats any value other than 0 as on, and so goes to 0.0.
    toggle->SetValueFromPlugin(0.6);
    EXPECT_EQ(frameShown(), 1);
    toggle->OnMouseDown(5, 25, &left);
    EXPECT_EQ(toggle->GetValue(), 0.0);

    // The final argument turns clicks off. This control lives on the stack and is not added to the
    // surface, which would delete it.
    IToggleButtonControl inert(&s.plug, 0, 0, 0, &s.toggle, false);
    inert.OnMouseDown(5, 5, &left);
    EXPECT_EQ(inert.GetValue(), 0.0);
}

TEST(EditorBuilders, PushParamToEditorNeedsAGraphicsObject) {
    FakePlug bare;
    bare.GetParam(0)->Set(6.0);
    // Without an editor the push must simply return; reaching the next line is the check.
    PushParamToEditor(&bare, 0);

    Layout l;
    l.plug->GetParam(0)->Set(6.0);
    PushParamToEditor(l.plug.get(), 0);
    // +6 dB lies 18 dB above the bottom of a 24 dB range: 18 / 24 = 0.75.
    EXPECT_EQ(l.Knob()->GetValue(), 0.75);
    EXPECT_TRUE(l.Knob()->IsRedrawPending());
    l.DrawAll();
    l.DrawAll();
    // The draws above must leave the knob clean, or the next check could not show that pushing an
    // unchanged value marks nothing.
    ASSERT_FALSE(l.Knob()->IsDirty());
    PushParamToEditor(l.plug.get(), 0);
    EXPECT_FALSE(l.Knob()->IsDirty());
    EXPECT_FALSE(l.Caption()->IsDirty());
}
