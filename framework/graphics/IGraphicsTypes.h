/*
 * Plain value records shared by the controls, the bitmap code and the text code. They draw nothing
 * and free nothing: copying an IText or IBitmapStrip copies its pointer, so both copies refer to
 * the same font or bitmap. Controls rely on this when they keep their own copy of a style or
 * strip.
 */
#pragma once

#include <algorithm>
#include <cstring>

class LICE_IBitmap;
class LICE_IFont;

// Editor pixels, origin top left; left/top inside, right/bottom outside.
struct IRECT {
    int L = 0, T = 0, R = 0, B = 0;

    IRECT() = default;
    IRECT(int l, int t, int r, int b) : L(l), T(t), R(r), B(b) {}

    // Only the all-zero rectangle counts as empty. (5, 5, 5, 9) has no width yet is not empty, so
    // Union still takes its edges in.
    bool Empty() const { return L == 0 && T == 0 && R == 0 && B == 0; }
    int W() const { return R - L; }
    int H() const { return B - T; }
    bool Contains(int x, int y) const { return !Empty() && x >= L && x < R && y >= T && y < B; }
    IRECT Union(const IRECT& o) const {
        // An empty side is left out, as its zeros would pull the result to the origin.
        if (Empty())
            return o;
        if (o.Empty())
            return *this;
        return IRECT(std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B));
    }
    bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
    bool operator!=(const IRECT& o) const { return !(*this == o); }
};

struct IColor {
    int A = 255, R = 0, G = 0, B = 0;

    IColor() = default;
    IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
    bool operator==(const IColor& o) const { return A == o.A && R == o.R && G == o.G && B == o.B; }
};

struct IText {
    enum EStyle { kStyleNormal = 0, kStyleBold = 1, kStyleItalic = 2 };
    enum EAlign { kAlignNear = 0, kAlignCenter = 1, kAlignFar = 2 };
    enum EQuality { kQualityDefault = 0, kQualityNonAntiAliased = 1, kQualityAntiAliased = 2, kQualityClearType = 3 };

    char mFont[32] = "Arial";
    int mSize = 14;
    IColor mColor{255, 0, 0, 0};
    IColor mTextEntryBGColor{255, 255, 255, 255};
    IColor mTextEntryFGColor{255, 0, 0, 0};
    int mStyle = kStyleNormal;
    int mAlign = kAlignCenter;
    int mOrientation = 0;
    int mQuality = kQualityDefault;
    // Filled by GetCachedFont and then used by DrawText without comparing the style again, so a
    // later change of mFont, mSize or mStyle needs this set back to null.
    LICE_IFont* mCached = nullptr;

    IText() = default;
    IText(int size, const IColor& color, const char* font, int style, int align, int orientation = 0,
          int quality = kQualityDefault)
        : mSize(size), mColor(color), mStyle(style), mAlign(align), mOrientation(orientation),
          mQuality(quality) {
        // strncpy adds no terminator when the name fills the space, so names are cut at 31
        // characters and ended by hand.
        std::strncpy(mFont, font ? font : "", sizeof(mFont) - 1);
        mFont[sizeof(mFont) - 1] = '\0';
    }
};

// A decoded image travels in this record; the bitmap belongs to the process-wide cache.
struct IBitmapStrip {
    LICE_IBitmap* mData = nullptr;
    int W = 0, H = 0, N = 1;
    bool mFramesAreHorizontal = false;

    IBitmapStrip() = default;
    IBitmapStrip(LICE_IBitmap* data, int w, int h, int n, bool horizontal)
        : mData(data), W(w), H(h), N(n), mFramesAreHorizontal(horizontal) {}
    // N must not be zero, and a remainder is dropped: H = 100 with N = 3 gives 33.
    int FrameHeight() const { return H / N; }
};

struct IChannelBlend {
    enum EBlendMethod { kBlendNone = 0, kBlendClobber = 1, kBlendAdd = 2, kBlendColorDodge = 3 };

    int mMethod = kBlendNone;
    float mWeight = 1.0f;

    IChannelBlend() = default;
    explicit IChannelBlend(int method, float weight = 1.0f) : mMethod(method), mWeight(weight) {}
};

struct IMouseModifiers {
    bool L = false, R = false, S = false, C = false, A = false;

    IMouseModifiers() = default;
    IMouseModifiers(bool l, bool r = false, bool s = false, bool c = false, bool a = false)
        : L(l), R(r), S(s), C(c), A(a) {}
};
