/*
 * Creates the editor's knobs, toggles and captions, places their text relative to the bitmap's
 * frame, and adds both to the graphics object. PushParamToEditor then carries parameter changes to
 * the controls already attached.
 */
#include "editor/ControlBuilders.h"

#include <cstring>
#include <memory>

#include "editor/CaptionTextStyle.h"
#include "framework/graphics/ICaptionControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IKnobMultiControl.h"
#include "framework/graphics/ITextControl.h"
#include "framework/graphics/IToggleButtonControl.h"
#include "framework/plug/IPlugBase.h"

namespace {

constexpr int kTextHeight = 14;
// A fixed allowance per character, used to size a label's rectangle without measuring its text.
constexpr int kCharWidth = 14;

} // namespace

ITextControl* AttachLabel(IPlugBase* plug, IGraphics* graphics, int width, int top, int x,
                          int height, const char* text) {
    IText style = CaptionTextStyle(IText::kStyleBold, IText::kAlignCenter);
    const int bottom = top + height;
    // With top 100 and height 40, the label spans 143 to 157.
    auto* label = new ITextControl(plug, IRECT(x, bottom + 3, x + width, bottom + 3 + kTextHeight),
                                   &style, text);
    graphics->AddControl(label);
    return label;
}

IKnobMultiControl* AttachKnobWithValueCaption(IPlugBase* plug, IGraphics* graphics,
                                              IBitmapStrip* bitmap, int x, int y, int paramIdx,
                                              const char*, IText** outText, int yOffset) {
    auto* knob =
        new IKnobMultiControl(plug, x, y, paramIdx, bitmap, IKnobMultiControl::kVertical, 4.0);
    graphics->AddControl(knob);
    // Held by a unique_ptr so that the caption path frees it on return, while the outText path
    // releases it to the caller.
    auto style = std::make_unique<IText>(CaptionTextStyle(IText::kStyleBold, IText::kAlignCenter));
    if (outText) {
        *outText = style.release();
        return knob;
    }
    // With y 10, a frame 48 high and no offset, the caption starts at 72.
    const int top = y + bitmap->FrameHeight() + yOffset + 14;
    graphics->AddControl(new ICaptionControl(plug, IRECT(x, top, x + bitmap->W, top + kTextHeight),
                                             paramIdx, style.get(), true));
    return knob;
}

int AttachValueCaption(IPlugBase* plug, IGraphics* graphics, IBitmapStrip* bitmap, IText* style,
                       int x, int y, int paramIdx) {
    // The same placement as AttachKnobWithValueCaption with a yOffset of 0.
    const int top = y + bitmap->FrameHeight() + 14;
    return graphics->AddControl(new ICaptionControl(
        plug, IRECT(x, top, x + bitmap->W, top + kTextHeight), paramIdx, style, true));
}

IToggleButtonControl* AttachToggleWithLabel(IPlugBase* plug, IGraphics* graphics,
                                            IBitmapStrip* bitmap, int x, int y, int paramIdx,
                                            const char* label) {
    auto* toggle = new IToggleButtonControl(plug, x, y, paramIdx, bitmap, true);
    graphics->AddControl(toggle);
    IText style = CaptionTextStyle(IText::kStyleNormal, IText::kAlignCenter);
    const int centre = x + bitmap->W / 2;
    // A label of 4 characters gets 28 pixels each side of the centre, 56 in all, even if that is
    // wider than the bitmap. strlen counts bytes, so multi-byte characters widen it further.
    const int half = static_cast<int>(std::strlen(label)) * kCharWidth / 2;
    graphics->AddControl(
        new ITextControl(plug, IRECT(centre - half, y - 17, centre + half, y - 3), &style, label));
    return toggle;
}

void PushParamToEditor(IPlugBase* plug, int paramIdx) {
    IGraphics* graphics = plug->EditorGraphics();
    const IParam* param = plug->GetParam(paramIdx);
    // Without an editor there is nothing to update, and the parameter keeps its value.
    if (!graphics || !param)
        return;
    // The false marks the value as plain rather than normalized, matching Value().
    graphics->PushParamValue(paramIdx, false, param->Value());
}

int GetTwentyFive() {
    return 25;
}
