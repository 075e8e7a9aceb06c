/*
 * Paints the editor's background picture from back to front on one canvas that makeBackground
 * owns: plate, header, screws, vents, well, scale and caption window. Shapes are signed distance
 * functions, negative inside, which Canvas::fill takes with a bounding box and a colour function;
 * soft shadows go through a blurred Mask instead. Later layers cover earlier ones, so the order of
 * calls matters. The well, scale, vents and caption window take their places from the knob
 * geometry in Artwork.h and move with it.
 */
#include "Artwork.h"

#include <string>

namespace art {

namespace {

constexpr int W = kEditorWidth;
constexpr int H = kEditorHeight;
// The knob's centre is (191 + 36, 167 + 36) = (227, 203), and 227 is also half the editor's width.
constexpr float CX = kKnobCentreX;
constexpr float CY = kKnobCentreY;

// Horizontal grain of a brushed plate, about -0.8..0.8. Long streaks along x keep rows smooth so
// the PNG's left-neighbour filter packs them well.
float brushed(int x, int y) {
    auto uy = static_cast<uint32_t>(y);
    // This term depends on y alone, so it is constant along a row. The two noise terms vary along
    // x over about 70 and 11 pixels, with an offset hashed from y so that neighbouring rows do not
    // line up.
    float row = hash01(uy * 2654435761U + 17U) - 0.5f;
    float streak = valueNoise(x / 70.0f + hash01(uy + 999U) * 512.0f, 0x51U) - 0.5f;
    float fine = valueNoise(x / 11.0f + hash01(uy * 31U + 7U) * 256.0f, 0x93U) - 0.5f;
    return row * 0.6f + streak * 0.9f + fine * 0.3f;
}

// Light falls from the top left. A raised edge brightens where its outward normal faces the
// light; a recessed edge (raised false) darkens there instead.
template <class Sdf>
void bevel(Canvas& c, int x0, int y0, int x1, int y1, Sdf sdf, float width, float light, float dark,
           bool raised) {
    const Color white = rgb(255, 255, 255), black = rgb(0, 0, 0);
    c.fill(
        x0, y0, x1, y1,
        [&](float x, float y) {
            // Keeps the band just inside the edge: the result is negative only for d between
            // -width and 0. With width 1.6, d = -1 gives -0.6, inside, and d = -2 gives 0.4,
            // outside.
            float d = sdf(x, y);
            return std::max(d, -(d + width));
        },
        [&](float x, float y) {
            // Differences across one pixel approximate the gradient of the distance, which points
            // outward from the shape.
            float nx = sdf(x + 0.5f, y) - sdf(x - 0.5f, y);
            float ny = sdf(x, y + 0.5f) - sdf(x, y - 0.5f);
            float len = std::hypot(nx, ny);
            // The gradient can vanish, as at the centre of a circle, and must not be divided by
            // then.
            if (len > 0) {
                nx /= len;
                ny /= len;
            }
            // With y pointing down, a top edge has the normal (0, -1) and faces the light with
            // 0.9, a left edge with 0.35; a bottom edge gets -0.9 and is darkened.
            float facing = -(ny * 0.9f + nx * 0.35f);
            if (!raised)
                facing = -facing;
            return facing > 0 ? withAlpha(white, light * facing) : withAlpha(black, dark * -facing);
        });
}

void printText(Canvas& c, Font& font, const std::string& text, float size, float x, float baseline,
               Align align, float tracking, const Color& colour, float shadow = 0.55f) {
    Mask m(W, H);
    font.draw(m, text, size, x, baseline, align, tracking);
    // A copy is blurred so that the letters themselves stay sharp. The shadow is painted first, or
    // it would dim them.
    Mask s = m;
    s.blur(0.8f);
    c.paintMask(s, 0, 1, withAlpha(rgb(0, 0, 0), shadow));
    c.paintMask(m, 0, 0, colour);
}

void drawPlate(Canvas& c) {
    // The near-black base stays visible in the 1.5 pixel margin and outside the plate's rounded
    // corners.
    c.fill(0, 0, W, H, everywhere, [](float, float) { return rgb(9, 9, 11); });
    auto plate = [](float x, float y) {
        return sdRoundRect(x, y, 1.5f, 1.5f, W - 1.5f, H - 1.5f, 7.0f);
    };
    const Color top = rgb(47, 47, 56), bottom = rgb(25, 25, 31);
    c.fill(0, 0, W, H, plate, [&](float x, float y) {
        float t = smoothstep(0.0f, 1.0f, y / H);
        // A broad, faint sheen across the upper third.
        float sheen = 0.06f * std::exp(-std::pow((y - 60.0f) / 70.0f, 2.0f)) *
                      (1.0f - std::fabs(x - W * 0.5f) / W);
        Color base = mix(top, bottom, t);
        // The sheen adds at most 0.06, at y 60 in the middle, and half of that at the side edges.
        // The grain shifts brightness by roughly 0.04 either way.
        float k = 1.0f + sheen + 0.055f * brushed(static_cast<int>(x), static_cast<int>(y));
        return shade(base, k);
    });
    bevel(c, 0, 0, W, H, plate, 1.6f, 0.22f, 0.5f, true);
}

void drawScrew(Canvas& c, float sx, float sy, float slotAngle) {
    const float r = 5.0f;
    Mask hole(W, H);
    // The hole is 1.2 pixels wider than the head, so its blurred shadow shows as a dark rim.
    hole.addShape([&](float x, float y) { return sdCircle(x, y, sx, sy, r + 1.2f); });
    Mask shadow = hole;
    shadow.blur(1.2f);
    c.paintMask(shadow, 0, 1, withAlpha(rgb(0, 0, 0), 0.55f));
    int x0 = static_cast<int>(sx - r - 3), y0 = static_cast<int>(sy - r - 3);
    int x1 = static_cast<int>(sx + r + 4), y1 = static_cast<int>(sy + r + 4);
    c.fill(
        x0, y0, x1, y1, [&](float x, float y) { return sdCircle(x, y, sx, sy, r); },
        [&](float x, float y) {
            // The bright spot sits up and left of the head's centre, in keeping with light from
            // the top left.
            float d = std::hypot(x - (sx - 1.5f), y - (sy - 2.0f)) / (r * 1.6f);
            return mix(rgb(150, 150, 160), rgb(52, 52, 60), clamp01(d));
        });
    bevel(
        c, x0, y0, x1, y1, [&](float x, float y) { return sdCircle(x, y, sx, sy, r); }, 1.0f, 0.35f,
        0.35f, true);
    float dx, dy;
    // Two slots at right angles make a cross.
    for (float a : {slotAngle, slotAngle + 90.0f}) {
        direction(a, dx, dy);
        auto slot = [&](float x, float y) {
            return sdSegment(x, y, sx - dx * 3.4f, sy - dy * 3.4f, sx + dx * 3.4f, sy + dy * 3.4f,
                             0.75f);
        };
        // Evaluating the slot at y - 0.7 moves it down by 0.7 pixels. This light copy goes first,
        // so the dark slot covers it except for a thin lower lip.
        c.fill(
            x0, y0, x1, y1, [&](float x, float y) { return slot(x, y - 0.7f); },
            [](float, float) { return rgb(200, 200, 210, 0.35f); });
        c.fill(x0, y0, x1, y1, slot, [](float, float) { return rgb(22, 22, 27); });
    }
}

void drawHeader(Canvas& c, Fonts& f) {
    printText(c, f.bold, "TESSIVANE", 10.5f, W * 0.5f, 33.0f, Align::Centre, 5.2f,
              rgb(156, 156, 190));
    // The product name, its "TV" in the house lavender.
    const float size = 30.0f, tracking = 1.2f;
    // The name is measured whole, so that its two parts, printed separately for their colours, are
    // centred as one line.
    float start = W * 0.5f - f.bold.measure("TV Sorvel", size, tracking) * 0.5f;
    float split = f.bold.measure("TV ", size, tracking) + tracking;
    printText(c, f.bold, "TV", size, start, 73.0f, Align::Left, tracking, rgb(200, 200, 250), 0.7f);
    printText(c, f.bold, "Sorvel", size, start + split, 73.0f, Align::Left, tracking,
              rgb(236, 236, 246), 0.7f);
    // Hairlines either side of the maker's name.
    float half = f.bold.measure("TESSIVANE", 10.5f, 5.2f) * 0.5f + 12.0f;
    for (float side : {-1.0f, 1.0f}) {
        // The inner end is a and the outer end b. On the left side b is the smaller, so lo and hi
        // put them in order for the box and the segment.
        float a = W * 0.5f + side * half, b = W * 0.5f + side * (half + 46.0f);
        float lo = std::min(a, b), hi = std::max(a, b);
        c.fill(
            static_cast<int>(lo) - 1, 26, static_cast<int>(hi) + 2, 33,
            [&](float x, float y) { return sdSegment(x, y, lo, 29.5f, hi, 29.5f, 0.5f); },
            [&](float x, float) {
                // Full strength next to the name, fading to nothing 46 pixels further out.
                float fade = 1.0f - std::fabs(x - a) / 46.0f;
                return rgb(156, 156, 190, 0.55f * fade);
            });
    }
    // Engraved rule between the name block and the control area.
    auto groove = [](float x, float y) {
        return sdSegment(x, y, 22.0f, 100.5f, W - 22.0f, 100.5f, 0.5f);
    };
    c.fill(0, 97, W, 105, groove, [](float x, float) {
        // The rule is invisible at x 22 and 432 and at full strength between 90 and 364.
        float fade = smoothstep(22.0f, 90.0f, x) * smoothstep(22.0f, 90.0f, W - x);
        return rgb(0, 0, 0, 0.55f * fade);
    });
    // The dark line spans y 100 to 101 and this light copy 101 to 102, so they lie side by side
    // and read as a groove.
    c.fill(
        0, 97, W, 105, [&](float x, float y) { return groove(x, y - 1.0f); },
        [](float x, float) {
            float fade = smoothstep(22.0f, 90.0f, x) * smoothstep(22.0f, 90.0f, W - x);
            return rgb(255, 255, 255, 0.08f * fade);
        });
}

void drawWell(Canvas& c) {
    const int x0 = static_cast<int>(CX - 50), y0 = static_cast<int>(CY - 50);
    const int x1 = static_cast<int>(CX + 50), y1 = static_cast<int>(CY + 50);
    auto well = [](float x, float y) { return sdCircle(x, y, CX, CY, kWellRadius); };

    // Soft dark halo on the plate around the recess.
    Mask halo(W, H);
    halo.addShape([](float x, float y) { return sdCircle(x, y, CX, CY, kWellRadius + 2.0f); });
    halo.blur(3.0f);
    c.paintMask(halo, 0, 1, withAlpha(rgb(0, 0, 0), 0.35f));

    // The floor runs from darker at the top, y 168.5, to lighter at the bottom, y 237.5.
    c.fill(x0, y0, x1, y1, well, [](float, float y) {
        float t = clamp01((y - (CY - kWellRadius)) / (2 * kWellRadius));
        return mix(rgb(12, 12, 15), rgb(24, 24, 30), t);
    });
    // The upper wall of the recess shades its floor.
    Mask outside(W, H);
    // Inverted, the mask is full outside the well and empty inside; the blur then lets it bleed
    // inward across the edge.
    outside.addShape(well);
    outside.invert();
    outside.blur(3.5f);
    c.fill(x0, y0, x1, y1, well, [&](float x, float y) {
        // Sampling three pixels higher shifts the shade down, so it reaches deeper under the upper
        // wall and draws back from the lower one.
        float s = outside.at(static_cast<int>(x), static_cast<int>(y - 3.0f));
        return rgb(0, 0, 0, 0.8f * s);
    });
    // Chamfer into the recess, lit on its lower side.
    bevel(
        c, x0, y0, x1, y1,
        [](float x, float y) { return sdCircle(x, y, CX, CY, kWellRadius + 1.8f); }, 2.2f, 0.16f,
        0.45f, false);
}

void drawScale(Canvas& c, Fonts& f) {
    const int steps = 24;
    for (int i = 0; i <= steps; ++i) {
        // A step is 11.25 degrees, or 1 dB. Major ticks fall on steps 0, 6, 12, 18 and 24, which
        // are -12, -6, 0, +6 and +12 dB.
        bool major = i % 6 == 0;
        float a = kSweepStart + kSweepRange * i / steps, dx, dy;
        direction(a, dx, dy);
        // The ticks start outside the well's chamfer, which ends at radius 36.3, and stop at 45.6,
        // within the 50 pixel box used below.
        float r0 = major ? 38.6f : 39.6f, r1 = major ? 45.6f : 43.0f;
        float hw = major ? 0.8f : 0.5f;
        Color col = major ? rgb(206, 206, 240) : rgb(128, 128, 160);
        auto tick = [&](float x, float y) {
            return sdSegment(x, y, CX + dx * r0, CY + dy * r0, CX + dx * r1, CY + dy * r1, hw);
        };
        c.fill(
            static_cast<int>(CX - 50), static_cast<int>(CY - 50), static_cast<int>(CX + 50),
            static_cast<int>(CY + 50), [&](float x, float y) { return tick(x, y - 1.0f); },
            [](float, float) { return rgb(0, 0, 0, 0.5f); });
        c.fill(static_cast<int>(CX - 50), static_cast<int>(CY - 50), static_cast<int>(CX + 50),
               static_cast<int>(CY + 50), tick, [&](float, float) { return col; });
    }
    const Color label = rgb(170, 170, 204);
    const float size = 10.0f;
    float dx, dy;
    direction(kSweepStart, dx, dy);
    // The escape takes exactly four hex digits, so this is the minus sign U+2212 followed by "12".
    // At -135 degrees, dx is -0.71 and dy 0.71, which puts the text at about (187.5, 244.5).
    printText(c, f.condensed, "\u221212", size, CX + dx * 53.0f - 2.0f, CY + dy * 53.0f + 4.0f,
              Align::Centre, 0.3f, label);
    direction(kSweepStart + kSweepRange, dx, dy);
    printText(c, f.condensed, "+12", size, CX + dx * 53.0f + 2.0f, CY + dy * 53.0f + 4.0f,
              Align::Centre, 0.3f, label);
    // The baseline at y 153 clears the top tick, which ends at y 157.4.
    printText(c, f.condensed, "0", size, CX, CY - 50.0f, Align::Centre, 0.0f, label);
    printText(c, f.bold, "GAIN", 9.5f, CX, CY - 65.0f, Align::Centre, 3.2f, rgb(150, 150, 184));
}

// A plain dark window for the value the plug-in prints under the knob.
void drawCaptionWindow(Canvas& c) {
    // The strip spans x 191 to 263 and y 253 to 267; the window adds 6 pixels at the sides and 3
    // above and below.
    auto window = [](float x, float y) {
        return sdRoundRect(x, y, kCaptionLeft - 6.0f, kCaptionTop - 3.0f, kCaptionRight + 6.0f,
                           kCaptionBottom + 3.0f, 4.0f);
    };
    int x0 = kCaptionLeft - 10, y0 = kCaptionTop - 7, x1 = kCaptionRight + 10,
        y1 = kCaptionBottom + 7;
    c.fill(x0, y0, x1, y1, window, [](float, float) { return rgb(13, 13, 17); });
    bevel(c, x0, y0, x1, y1, window, 1.2f, 0.14f, 0.6f, false);
}

// Two grilles of cooling slots flank the knob.
void drawVents(Canvas& c) {
    const int slots = 8;
    const float length = 88.0f, pitch = 11.0f, halfWidth = 1.9f;
    // Centres the eight slots on the knob's height: 203 - 11 * 7 / 2 = 164.5 for the first, 241.5
    // for the last.
    const float top = CY - pitch * (slots - 1) * 0.5f;
    for (float centre : {W * 0.5f - 132.0f, W * 0.5f + 132.0f}) {
        for (int i = 0; i < slots; ++i) {
            float y = top + pitch * i;
            float a = centre - length * 0.5f, b = centre + length * 0.5f;
            auto slot = [=](float px, float py) {
                return sdSegment(px, py, a, y, b, y, halfWidth);
            };
            int x0 = static_cast<int>(a) - 6, x1 = static_cast<int>(b) + 6;
            int y0 = static_cast<int>(y) - 6, y1 = static_cast<int>(y) + 7;
            // The light copy, one pixel lower, has to go before the dark slot, which leaves just
            // its lower edge showing.
            c.fill(
                x0, y0, x1, y1, [&](float px, float py) { return slot(px, py - 1.0f); },
                [](float, float) { return rgb(255, 255, 255, 0.07f); });
            c.fill(x0, y0, x1, y1, slot, [=](float, float py) {
                float t = clamp01((py - (y - halfWidth)) / (2 * halfWidth));
                return mix(rgb(7, 7, 9), rgb(18, 18, 23), t);
            });
        }
    }
}

} // namespace

Canvas makeBackground(Fonts& fonts) {
    Canvas c(W, H);
    // Must come first, since it fills the whole canvas.
    drawPlate(c);
    drawHeader(c, fonts);
    const float inset = 14.0f;
    drawScrew(c, inset, inset, 20.0f);
    drawScrew(c, W - inset, inset, 65.0f);
    drawScrew(c, inset, H - inset, 110.0f);
    drawScrew(c, W - inset, H - inset, 35.0f);
    drawVents(c);
    drawWell(c);
    // Follows the well, whose blurred halo reaches out towards the ticks and would darken them if
    // painted later.
    drawScale(c, fonts);
    drawCaptionWindow(c);
    return c;
}

} // namespace art
