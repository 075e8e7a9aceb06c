#pragma once

#include <string>

#include "framework/graphics/IControl.h"

// A fixed text drawn in its own copy of a style.
class ITextControl : public IControl {
public:
    // A null text draws nothing.
    ITextControl(IEditorDelegate* plug, const IRECT& rect, IText* style, const char* text);
    ~ITextControl() override;

    bool Draw(IGraphics* graphics) override;

    const IText& GetTextStyle() const { return mText; }
    const char* GetText() const { return mStr.c_str(); }

protected:
    IText mText;
    std::string mStr;
};
