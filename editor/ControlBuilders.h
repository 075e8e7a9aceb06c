#pragma once

#include "framework/graphics/IGraphicsTypes.h"

class IGraphics;
class IKnobMultiControl;
class IPlugBase;
class ITextControl;
class IToggleButtonControl;

// Each builder attaches its control first and its text second, so the text is drawn over the
// control and found first by the hit search. The graphics object owns what they attach; every
// paramIdx must name a parameter of plug.

// A bold centred label 3 pixels below the control whose top and height are given.
ITextControl* AttachLabel(IPlugBase* plug, IGraphics* graphics, int width, int top, int x,
                          int height, const char* text);

// A vertical knob of gearing 4.0 at (x, y) and, unless outText is given, its value caption 14
// pixels below the knob's frame (moved down by yOffset). With outText no caption is made: the
// bold centred caption style goes to the caller, who deletes it. label is not used.
IKnobMultiControl* AttachKnobWithValueCaption(IPlugBase* plug, IGraphics* graphics,
                                              IBitmapStrip* bitmap, int x, int y, int paramIdx,
                                              const char* label, IText** outText, int yOffset);

// A value caption in the caller's style 14 pixels below a frame of bitmap at (x, y); returns
// the caption's control index.
int AttachValueCaption(IPlugBase* plug, IGraphics* graphics, IBitmapStrip* bitmap, IText* style,
                       int x, int y, int paramIdx);

// A clickable toggle at (x, y) with a normal centred label above it; label must not be null.
IToggleButtonControl* AttachToggleWithLabel(IPlugBase* plug, IGraphics* graphics,
                                            IBitmapStrip* bitmap, int x, int y, int paramIdx,
                                            const char* label);

// Sends the parameter's current value to every editor control bound to it. Runs under the
// plug-in mutex on whichever thread changed the parameter; allocates nothing.
void PushParamToEditor(IPlugBase* plug, int paramIdx);

int GetTwentyFive();
