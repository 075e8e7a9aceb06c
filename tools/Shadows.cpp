#include "Artwork.h"

namespace art {

namespace {

constexpr int W = kEditorWidth;
constexpr int H = kEditorHeight;

// Every layer is lowered by 3.5 / 255, so what would be written as alpha 1 to 3 becomes
// transparent. Such alpha moves a colour by a few units at most, yet each pixel it reaches costs a
// blend at every redraw; lowering every value rather than cutting the small ones keeps the
// fall-off smooth.
constexpr float kFaint = 3.5f / 255.0f;

float trimmed(float alpha) {
    return std::max(0.0f, alpha - kFaint);
}

} // namespace

Canvas makeShadows() {
    Canvas c(W, H);

    // Vignette: darkens towards the edges and most in the corners; the centre stays clear.
    c.fill(0, 0, W, H, everywhere, [](float x, float y) {
        // A product of separate falloffs has no crease along the corner diagonals.
        float sx = smoothstep(0.0f, 36.0f, std::min(x, W - x));
        float sy = smoothstep(0.0f, 30.0f, std::min(y, H - y));
        float edge = 1.0f - sx * sy;
        float ex = (x - W * 0.5f) / (W * 0.5f), ey = (y - H * 0.5f) / (H * 0.5f);
        // Squared onset rather than a smoothstep: its start leaves no visible ring.
        float over = std::max(0.0f, ex * ex + ey * ey - 0.75f);
        float radial = 0.14f * over * over;
        return rgb(0, 0, 0, trimmed(0.20f * edge * edge + radial));
    });

    // Light from above: a faint wash down the top of the plate.
    c.fill(0, 0, W, 60, everywhere, [](float x, float y) {
        float fade = 1.0f - smoothstep(3.0f, 58.0f, y);
        float across = 1.0f - 0.6f * std::pow(std::fabs(x - W * 0.5f) / (W * 0.5f), 2.0f);
        return rgb(255, 255, 255, trimmed(0.07f * fade * fade * across));
    });

    // The knob and its well throw a soft shadow down and to the right, outside the well only.
    Mask cast(W, H);
    cast.addShape([](float x, float y) {
        return sdCircle(x, y, kKnobCentreX, kKnobCentreY, kWellRadius + 1.0f);
    });
    Mask blurred = cast;
    blurred.blur(5.0f);
    c.fill(
        0, 0, W, H,
        [](float x, float y) {
            return -sdCircle(x, y, kKnobCentreX, kKnobCentreY, kWellRadius + 1.5f);
        },
        [&](float x, float y) {
            float s = blurred.at(static_cast<int>(x) - 2, static_cast<int>(y) - 4);
            return rgb(0, 0, 0, trimmed(0.28f * s));
        });

    // A soft glint over the top left of the knob.
    c.fill(
        0, 0, W, H,
        [](float x, float y) { return sdCircle(x, y, kKnobCentreX, kKnobCentreY, kKnobRadius); },
        [](float x, float y) {
            float d = std::hypot(x - (kKnobCentreX - 9.0f), (y - (kKnobCentreY - 11.0f)) * 1.3f);
            return rgb(255, 255, 255, trimmed(0.10f * (1.0f - smoothstep(0.0f, 16.0f, d))));
        });
    return c;
}

} // namespace art
