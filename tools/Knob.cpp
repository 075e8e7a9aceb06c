#include "Artwork.h"

namespace art {

namespace {

constexpr int S = kKnobSize;
constexpr float C = kKnobSize * 0.5f;
constexpr float kCapRadius = 21.0f;

// Angle of a point around the knob's centre, radians clockwise from up.
float polarAngle(float x, float y) {
    return std::atan2(x - C, -(y - C));
}

// How much a surface tilted outwards at this point faces the top-left light, -1..1.
float facingLight(float x, float y) {
    float dx = x - C, dy = y - C, len = std::hypot(dx, dy);
    if (len <= 0)
        return 0;
    return -(dy / len * 0.9f + dx / len * 0.35f);
}

// Concentric turning marks: a function of the radius alone, so the lighting stays put while the
// knob turns, as on a real machined cap.
float turnedMetal(float x, float y) {
    float r = std::hypot(x - C, y - C);
    float phi = polarAngle(x, y);
    const float light = -0.45f;
    float sheen =
        0.5f + 0.2f * std::cos(2.0f * (phi - light)) + 0.06f * std::cos(4.0f * (phi + 0.3f));
    float rings = 0.035f * (valueNoise(r * 2.3f, 0x1234U) - 0.5f) +
                  0.025f * (valueNoise(r * 0.6f, 0x777U) - 0.5f);
    return clamp01(sheen + rings);
}

// A ring of the given width just inside radius, bright where it faces the light and dark where
// it faces away.
void litEdge(Canvas& c, float radius, float width, float bright, float dark) {
    c.fill(
        0, 0, S, S,
        [=](float x, float y) {
            float d = sdCircle(x, y, C, C, radius);
            return std::max(d, -(d + width));
        },
        [=](float x, float y) {
            float f = facingLight(x, y);
            return f > 0 ? rgb(255, 255, 255, bright * f) : rgb(0, 0, 0, -dark * f);
        });
}

Canvas makeBody() {
    Canvas c(S, S);
    Mask disc(S, S);
    disc.addShape([](float x, float y) { return sdCircle(x, y, C, C, kKnobRadius); });
    Mask drop = disc;
    drop.blur(2.0f);
    c.paintMask(drop, 0, 3, withAlpha(rgb(0, 0, 0), 0.8f));
    Mask contact = disc;
    contact.blur(0.9f);
    c.paintMask(contact, 0, 1, withAlpha(rgb(0, 0, 0), 0.6f));

    // Skirt: satin black, sloping down from the cap to the edge, so its upper side catches the
    // light with a soft sheen.
    c.fill(
        0, 0, S, S, [](float x, float y) { return sdCircle(x, y, C, C, kKnobRadius); },
        [](float x, float y) {
            float f = facingLight(x, y);
            float r = std::hypot(x - C, y - C);
            float slope = smoothstep(kCapRadius - 1.0f, kKnobRadius - 1.5f, r);
            float lit = std::max(0.0f, f);
            float v = 0.11f + 0.05f * f + (0.4f + 0.6f * slope) * 0.2f * lit * lit;
            v *= 1.0f - 0.25f * smoothstep(kKnobRadius - 2.5f, kKnobRadius, r);
            return Color{v * 0.95f, v * 0.95f, v * 1.1f, 1.0f};
        });
    litEdge(c, kKnobRadius, 1.1f, 0.3f, 0.4f);
    // Shadow of the cap's raised edge on the skirt.
    Mask cap(S, S);
    cap.addShape([](float x, float y) { return sdCircle(x, y, C, C, kCapRadius); });
    Mask capShadow = cap;
    capShadow.blur(1.0f);
    c.paintMask(capShadow, 0, 1, withAlpha(rgb(0, 0, 0), 0.55f));

    c.fill(
        0, 0, S, S, [](float x, float y) { return sdCircle(x, y, C, C, kCapRadius); },
        [](float x, float y) {
            float v = 0.26f + 0.5f * turnedMetal(x, y);
            return Color{v * 0.97f, v * 0.97f, v * 1.04f, 1.0f};
        });
    // Chamfer round the cap: bright on the lit side, dark opposite.
    litEdge(c, kCapRadius, 1.4f, 0.45f, 0.45f);
    return c;
}

void drawPointer(Canvas& c, int top, float degrees) {
    float dx, dy;
    direction(degrees, dx, dy);
    const float cy = top + C;
    auto line = [&](float r0, float r1, float hw, float ox, float oy) {
        return [=](float x, float y) {
            return sdSegment(x - ox, y - oy, C + dx * r0, cy + dy * r0, C + dx * r1, cy + dy * r1,
                             hw);
        };
    };
    // Engraved groove in the cap: a dark cut whose lower lip catches the light.
    c.fill(0, top, S, top + S, line(5.5f, 18.0f, 1.1f, 0.0f, 0.7f),
           [](float, float) { return rgb(235, 235, 245, 0.35f); });
    c.fill(0, top, S, top + S, line(5.5f, 18.0f, 1.1f, 0.0f, 0.0f),
           [](float, float) { return rgb(24, 24, 30); });
    // Printed marker on the skirt.
    c.fill(0, top, S, top + S, line(22.8f, 27.2f, 1.2f, 0.0f, 0.0f),
           [](float, float) { return rgb(236, 236, 255); });
}

} // namespace

Canvas makeKnobStrip() {
    const Canvas body = makeBody();
    Canvas strip(S, S * kKnobFrames);
    for (int k = 1; k <= kKnobFrames; ++k) {
        const int top = (k - 1) * S;
        const float degrees = kSweepStart + kSweepRange * (k - 1) / (kKnobFrames - 1);
        strip.composite(body, 0, top);
        drawPointer(strip, top, degrees);
    }
    return strip;
}

} // namespace art
