/*
 * Draws a stored string; the base gets no parameter index here, so a derived class that follows a
 * parameter sets its own.
 */
#include "framework/graphics/ITextControl.h"

#include "framework/graphics/IGraphics.h"

ITextControl::ITextControl(IEditorDelegate* plug, const IRECT& rect, IText* style, const char* text)
    : IControl(plug, rect), mText(*style), mStr(text ? text : "") {}

ITextControl::~ITextControl() = default;

bool ITextControl::Draw(IGraphics* graphics) {
    return graphics->DrawText(&mText, mStr.c_str(), &mRECT);
}
