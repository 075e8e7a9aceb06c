/*
 * Asks the plug-in for a parameter's text through the delegate, builds the caption in a stack
 * buffer and hands that to the surface with the base class's style.
 */
#include "framework/graphics/ICaptionControl.h"

#include <cstdio>

#include "framework/graphics/IEditorDelegate.h"
#include "framework/graphics/IGraphics.h"

namespace {

constexpr int kDisplayTextSize = 32;
// Display text, a blank, and a unit label of at most 31 characters.
constexpr int kCaptionTextSize = 2 * kDisplayTextSize;

} // namespace

ICaptionControl::ICaptionControl(IEditorDelegate* plug, const IRECT& rect, int paramIdx,
                                 IText* style, bool showParamLabel)
    : ITextControl(plug, rect, style, ""), mShowParamLabel(showParamLabel) {
    // The text base binds no parameter. Without this index PushParamValue would pass the control
    // by, and a changed value would not mark it dirty.
    mParamIdx = paramIdx;
}

ICaptionControl::~ICaptionControl() = default;

void ICaptionControl::ComposeText(char* text, int size) const {
    if (!text || size <= 0)
        return;
    // Terminated before the early return, so that Draw gets an empty text and not uninitialized
    // stack bytes when the parameter is unknown.
    text[0] = '\0';
    char display[kDisplayTextSize];
    if (!mPlug || !mPlug->GetParamDisplayText(mParamIdx, display, kDisplayTextSize))
        return;
    // "-6.0" with the label "dB" gives "-6.0 dB"; snprintf cuts whatever exceeds size and still
    // terminates it.
    if (mShowParamLabel)
        std::snprintf(text, static_cast<size_t>(size), "%s %s", display,
                      mPlug->GetParamUnitLabel(mParamIdx));
    else
        std::snprintf(text, static_cast<size_t>(size), "%s", display);
}

bool ICaptionControl::Draw(IGraphics* graphics) {
    char text[kCaptionTextSize];
    ComposeText(text, kCaptionTextSize);
    return graphics->DrawText(&mText, text, &mRECT);
}
