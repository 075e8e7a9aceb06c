#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace art {

// Straight (not premultiplied) colour, each channel 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

inline Color rgb(int r, int g, int b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

inline float clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}

inline float smoothstep(float e0, float e1, float x) {
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

inline float mix(float a, float b, float t) {
    return a + (b - a) * t;
}

inline Color mix(const Color& a, const Color& b, float t) {
    return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t), mix(a.a, b.a, t)};
}

inline Color shade(const Color& c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

inline Color withAlpha(Color c, float a) {
    c.a = a;
    return c;
}

// Pixel (x, y) covers [x, x+1) x [y, y+1); shapes are sampled at pixel centres and an
// anti-aliased edge is taken from the signed distance (negative inside).
inline float coverage(float signedDistance) {
    return clamp01(0.5f - signedDistance);
}

// Shape that covers every pixel, for fills of a whole area.
inline float everywhere(float, float) {
    return -1.0f;
}

inline float sdCircle(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}

inline float sdRoundRect(float x, float y, float x0, float y0, float x1, float y1, float radius) {
    float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
    float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Capsule around the segment (ax, ay)-(bx, by) with the given half width.
inline float sdSegment(float x, float y, float ax, float ay, float bx, float by, float halfWidth) {
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? std::min(1.0f, std::max(0.0f, (px * dx + py * dy) / len2)) : 0.0f;
    return std::hypot(px - dx * t, py - dy * t) - halfWidth;
}

inline uint32_t hash32(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    return v;
}

// Deterministic value in [0, 1) so that every run writes identical files.
inline float hash01(uint32_t v) {
    return (hash32(v) >> 8) * (1.0f / 16777216.0f);
}

inline float valueNoise(float x, uint32_t seed) {
    float fl = std::floor(x);
    auto i = static_cast<int32_t>(fl);
    float t = x - fl;
    t = t * t * (3.0f - 2.0f * t);
    return mix(hash01(static_cast<uint32_t>(i) * 747796405U + seed),
               hash01(static_cast<uint32_t>(i + 1) * 747796405U + seed), t);
}

// Single-channel float image, used for coverage and shadow shapes before they are painted.
struct Mask {
    int w = 0, h = 0;
    std::vector<float> v;

    Mask(int width, int height) : w(width), h(height), v(static_cast<size_t>(width) * height) {}

    float at(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return 0.0f;
        return v[static_cast<size_t>(y) * w + x];
    }
    float& ref(int x, int y) { return v[static_cast<size_t>(y) * w + x]; }

    template <class Sdf> void addShape(Sdf sdf, float weight = 1.0f) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ref(x, y) = clamp01(ref(x, y) + weight * coverage(sdf(x + 0.5f, y + 0.5f)));
    }

    void invert() {
        for (float& f : v)
            f = 1.0f - f;
    }

    // Three box passes approximate a Gaussian of the given standard deviation.
    void blur(float sigma);
};

// Premultiplied RGBA float image.
class Canvas {
public:
    Canvas(int width, int height)
        : w_(width), h_(height), p_(static_cast<size_t>(width) * height * 4) {}

    int width() const { return w_; }
    int height() const { return h_; }

    void blendOver(int x, int y, const Color& c, float cover) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_)
            return;
        float a = c.a * clamp01(cover);
        if (a <= 0.0f)
            return;
        float* q = &p_[(static_cast<size_t>(y) * w_ + x) * 4];
        float k = 1.0f - a;
        q[0] = c.r * a + q[0] * k;
        q[1] = c.g * a + q[1] * k;
        q[2] = c.b * a + q[2] * k;
        q[3] = a + q[3] * k;
    }

    // Fills the pixels of [x0, x1) x [y0, y1) covered by the shape with the paint's colour there.
    template <class Sdf, class Paint>
    void fill(int x0, int y0, int x1, int y1, Sdf sdf, Paint paint) {
        x0 = std::max(0, x0);
        y0 = std::max(0, y0);
        x1 = std::min(w_, x1);
        y1 = std::min(h_, y1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                float fx = x + 0.5f, fy = y + 0.5f;
                float cov = coverage(sdf(fx, fy));
                if (cov > 0.0f)
                    blendOver(x, y, paint(fx, fy), cov);
            }
    }

    template <class Paint> void paintMask(const Mask& m, int dx, int dy, Paint paint) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                float cov = m.at(x - dx, y - dy);
                if (cov > 0.0f)
                    blendOver(x, y, paint(x + 0.5f, y + 0.5f), cov);
            }
    }

    void paintMask(const Mask& m, int dx, int dy, const Color& c) {
        paintMask(m, dx, dy, [&](float, float) { return c; });
    }

    // Draws another canvas over this one with its top left at (dx, dy).
    void composite(const Canvas& top, int dx = 0, int dy = 0);

    // 8-bit straight alpha, RGBA or RGB (alpha dropped) rows from the top.
    std::vector<uint8_t> toBytes(bool withAlpha) const;

private:
    int w_, h_;
    std::vector<float> p_;
};

} // namespace art
