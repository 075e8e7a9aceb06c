/*
 * Builds the shared caption style; its text entry colours are set apart from the caption colour,
 * black on white.
 */
#include "editor/CaptionTextStyle.h"

const IColor CaptionTextColor(255, 216, 216, 255);

IText CaptionTextStyle(int style, int align) {
    IText text(14, CaptionTextColor, "Tahoma", style, align, 0, IText::kQualityDefault);
    text.mTextEntryBGColor = IColor(255, 255, 255, 255);
    text.mTextEntryFGColor = IColor(255, 0, 0, 0);
    return text;
}
