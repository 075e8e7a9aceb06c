/*
 * Does the whole-image work on float pixels: softening a mask, laying one canvas over another and
 * turning a canvas into bytes. Canvas pixels stay premultiplied until toBytes, which divides the
 * colour by alpha only when alpha is written. Blurring changes the mask in place, so a caller that
 * still needs the sharp shape copies it first.
 */
#include "Canvas.h"

namespace art {

namespace {

// Averages 2 * radius + 1 samples along each line with a running sum, so the cost does not grow
// with the radius. stride steps along a line and lineStride between lines, which lets one routine
// serve rows and columns. Samples beyond the ends count as zero, so shapes fade at the image
// border.
void boxPass(std::vector<float>& data, int count, int stride, int lines, int lineStride,
             int radius) {
    // Holds the unblurred samples, since the results overwrite data while later sums still need
    // the old values.
    std::vector<float> line(static_cast<size_t>(count));
    for (int l = 0; l < lines; ++l) {
        float* base = &data[static_cast<size_t>(l) * lineStride];
        for (int i = 0; i < count; ++i)
            line[i] = base[static_cast<size_t>(i) * stride];
        float sum = 0.0f;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < count) ? line[i] : 0.0f;
        const float norm = 1.0f / (2 * radius + 1);
        for (int i = 0; i < count; ++i) {
            base[static_cast<size_t>(i) * stride] = sum * norm;
            int out = i - radius, in = i + radius + 1;
            sum += (in < count ? line[in] : 0.0f) - (out >= 0 ? line[out] : 0.0f);
        }
    }
}

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f));
}

} // namespace

// For sigma 2, (sqrt(17) - 1) / 2 is 1.56, which rounds to radius 2, a box of 5 pixels. The
// minimum of 1 means even a tiny sigma softens a little.
void Mask::blur(float sigma) {
    // Box width for three passes: sqrt(12 sigma^2 / 3 + 1).
    int radius = std::max(
        1, static_cast<int>(std::lround((std::sqrt(4.0f * sigma * sigma + 1.0f) - 1.0f) * 0.5f)));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(v, w, 1, h, w, radius);
        boxPass(v, h, w, w, 1, radius);
    }
}

void Canvas::composite(const Canvas& top, int dx, int dy) {
    for (int y = 0; y < top.h_; ++y) {
        int ty = y + dy;
        if (ty < 0 || ty >= h_)
            continue;
        for (int x = 0; x < top.w_; ++x) {
            int tx = x + dx;
            if (tx < 0 || tx >= w_)
                continue;
            const float* s = &top.p_[(static_cast<size_t>(y) * top.w_ + x) * 4];
            float* d = &p_[(static_cast<size_t>(ty) * w_ + tx) * 4];
            // The top colour already includes its alpha, so only the lower pixel is scaled, and
            // alpha follows the same formula as colour.
            float k = 1.0f - s[3];
            for (int c = 0; c < 4; ++c)
                d[c] = s[c] + d[c] * k;
        }
    }
}

std::vector<uint8_t> Canvas::toBytes(bool withAlpha) const {
    const int channels = withAlpha ? 4 : 3;
    std::vector<uint8_t> out(static_cast<size_t>(w_) * h_ * channels);
    for (size_t i = 0, o = 0; i < p_.size(); i += 4, o += channels) {
        float a = p_[i + 3];
        uint8_t a8 = toByte(a);
        if (withAlpha && a8 == 0) {
            // Fully transparent pixels stay 0, 0, 0, 0 so they compress to nothing.
            for (int c = 0; c < 4; ++c)
                out[o + c] = 0;
            continue;
        }
        // With alpha, a stored 0.25 at alpha 0.5 becomes 0.5, written as 128. Without alpha the
        // premultiplied value is written as it is, which equals the picture over black.
        float inv = a > 0.0f ? 1.0f / a : 0.0f;
        if (!withAlpha)
            inv = 1.0f;
        for (int c = 0; c < 3; ++c)
            out[o + c] = toByte(p_[i + c] * inv);
        if (withAlpha)
            out[o + 3] = a8;
    }
    return out;
}

} // namespace art
