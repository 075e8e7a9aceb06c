#pragma once

#include "framework/graphics/IGraphicsTypes.h"

// The colour of every caption and label: opaque pale lavender blue.
extern const IColor CaptionTextColor;

// The house text style: Tahoma 14 in CaptionTextColor, with the given IText style and alignment.
IText CaptionTextStyle(int style, int align);
