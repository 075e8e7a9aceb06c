/*
 * Copies part of a strip's bitmap into the back buffer, limited to the area being redrawn.
 * BlitBitmapFrame turns a frame number into a source offset along the strip and passes it to
 * BlitBitmap, which clips the destination, shifts the source start to match and calls LICE.
 */
#include "framework/graphics/Blit.h"

#include "framework/graphics/LICE.h"

#include <climits>

namespace {

// A dest that merely touches drawRect on its left or top edge still counts as overlapping; the
// result then has zero width or height and the blit draws nothing.
IRECT clipToDrawRect(const IRECT& dest, const IRECT& drawRect) {
    if (dest.Empty() || drawRect.Empty())
        return IRECT();
    if (dest.R < drawRect.L || dest.L >= drawRect.R || dest.B < drawRect.T || dest.T >= drawRect.B)
        return IRECT();
    return IRECT(std::max(dest.L, drawRect.L), std::max(dest.T, drawRect.T),
                 std::min(dest.R, drawRect.R), std::min(dest.B, drawRect.B));
}

// A null blend counts as kBlendNone. Only kBlendClobber leaves out the alpha flag, so it
// overwrites the destination even where the source is transparent.
int BlitModeForBlend(const IChannelBlend* blend) {
    switch (blend ? blend->mMethod : IChannelBlend::kBlendNone) {
    case IChannelBlend::kBlendClobber:
        return LICE_BLIT_MODE_COPY;
    case IChannelBlend::kBlendAdd:
        return LICE_BLIT_MODE_ADD | LICE_BLIT_USE_ALPHA;
    case IChannelBlend::kBlendColorDodge:
        return LICE_BLIT_MODE_DODGE | LICE_BLIT_USE_ALPHA;
    default:
        return LICE_BLIT_MODE_COPY | LICE_BLIT_USE_ALPHA;
    }
}

} // namespace

bool BlitBitmap(LICE_IBitmap* backBuffer, const IRECT& drawRect, const IBitmapStrip* strip,
                const IRECT& dest, int srcX, int srcY, const IChannelBlend* blend) {
    if (!strip)
        return true;
    const IRECT r = clipToDrawRect(dest, drawRect);
    // The source start moves by what clipping cut off: with dest.L 10, r.L 25 and srcX 0, reading
    // starts at 15. The sums are 64-bit so that they cannot overflow before the range test below.
    const long long sx = static_cast<long long>(srcX) + r.L - dest.L;
    const long long sy = static_cast<long long>(srcY) + r.T - dest.T;
    if (r.W() <= 0 || r.H() <= 0 || sx < INT_MIN || sy < INT_MIN || sx + r.W() > INT_MAX ||
        sy + r.H() > INT_MAX)
        return true;
    const float weight = blend ? blend->mWeight : 1.0f;
    LICE_Blit(backBuffer, strip->mData, r.L, r.T, static_cast<int>(sx), static_cast<int>(sy),
              static_cast<int>(sx + r.W()), static_cast<int>(sy + r.H()), weight,
              BlitModeForBlend(blend));
    return true;
}

bool BlitBitmapFrame(LICE_IBitmap* backBuffer, const IRECT& drawRect, const IBitmapStrip* strip,
                     const IRECT& dest, int frame, const IChannelBlend* blend) {
    if (!strip)
        return true;
    int srcX = 0, srcY = 0;
    const int n = strip->N;
    // Nothing here limits frame to N; IBitmapControl::Draw gets its frame from FrameForValue,
    // which does.
    if (n >= 2 && frame >= 2) {
        const int size = strip->mFramesAreHorizontal ? strip->W : strip->H;
        // Multiplying before dividing keeps the fraction: 100 pixels in 3 frames start at 0, 33
        // and 67, where a whole frame size of 33 would put the third at 66.
        const double offset = static_cast<double>(frame - 1) * size / n + 0.5;
        (strip->mFramesAreHorizontal ? srcX : srcY) =
            offset < static_cast<double>(INT_MAX) ? static_cast<int>(offset) : INT_MAX;
    }
    return BlitBitmap(backBuffer, drawRect, strip, dest, srcX, srcY, blend);
}
