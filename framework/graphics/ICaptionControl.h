#pragma once

#include "framework/graphics/ITextControl.h"

// Shows a parameter's display text, optionally followed by its unit. The text is composed from
// the parameter's plain value at each draw, not when the control's value changes.
class ICaptionControl : public ITextControl {
public:
    ICaptionControl(IEditorDelegate* plug, const IRECT& rect, int paramIdx, IText* style,
                    bool showParamLabel = true);
    ~ICaptionControl() override;

    bool Draw(IGraphics* graphics) override;

    // What the next draw shows.
    void ComposeText(char* text, int size) const;
    bool ShowsParamLabel() const { return mShowParamLabel; }

private:
    bool mShowParamLabel;
};
