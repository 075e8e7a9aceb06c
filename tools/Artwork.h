#pragma once

#include "Canvas.h"
#include "TextRenderer.h"

namespace art {

// Geometry the plug-in's editor places the images on.
constexpr int kEditorWidth = 454;
constexpr int kEditorHeight = 286;
constexpr int kKnobLeft = 191;
constexpr int kKnobTop = 167;
constexpr int kKnobSize = 72;
constexpr int kKnobFrames = 180;
constexpr float kKnobCentreX = kKnobLeft + kKnobSize * 0.5f;
constexpr float kKnobCentreY = kKnobTop + kKnobSize * 0.5f;
// The value caption is drawn by the plug-in into this strip, 14 px below the knob's frame.
constexpr int kCaptionLeft = kKnobLeft;
constexpr int kCaptionTop = kKnobTop + kKnobSize + 14;
constexpr int kCaptionRight = kKnobLeft + kKnobSize;
constexpr int kCaptionBottom = kCaptionTop + 14;

// The pointer sweeps 270 degrees, clockwise from straight up, -12 dB to +12 dB.
constexpr float kSweepStart = -135.0f;
constexpr float kSweepRange = 270.0f;

// Radii shared by the knob and the well it sits in.
constexpr float kKnobRadius = 28.5f;
constexpr float kWellRadius = 34.5f;

constexpr float kPi = 3.14159265358979f;

// Unit vector of an angle in degrees, clockwise from up, in image coordinates (y down).
inline void direction(float degrees, float& dx, float& dy) {
    float r = degrees * kPi / 180.0f;
    dx = std::sin(r);
    dy = -std::cos(r);
}

struct Fonts {
    Font bold{"DejaVu Sans:bold"};
    Font condensed{"DejaVu Sans Condensed:bold"};
};

Canvas makeBackground(Fonts& fonts);
Canvas makeKnobStrip();
Canvas makeShadows();

} // namespace art
