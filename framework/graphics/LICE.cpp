#include "framework/graphics/LICE.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include <sys/mman.h>

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#define SORVEL_LICE_X86 1
#endif

namespace {

// Zeroed pixels, 64-byte aligned for the vector blits; null when there is no memory.
uint8_t* AllocatePixels(size_t bytes, bool mapped) {
    if (mapped) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
    }
    void* p = nullptr;
    if (posix_memalign(&p, 64, bytes) != 0)
        return nullptr;
    std::memset(p, 0, bytes);
    return static_cast<uint8_t*>(p);
}

void FreePixels(uint8_t* bits, size_t bytes, bool mapped) {
    if (!bits)
        return;
    if (mapped)
        munmap(bits, bytes);
    else
        std::free(bits);
}

} // namespace

LICE_MemBitmap::LICE_MemBitmap(int w, int h, Storage storage) : mStorage(storage) {
    if (!resize(w, h))
        throw std::bad_alloc();
}

LICE_MemBitmap::~LICE_MemBitmap() {
    FreePixels(mBits, Bytes(), mStorage == Storage::kMapped);
}

bool LICE_MemBitmap::resize(int w, int h) {
    if (w < 0 || h < 0)
        return false;
    if (w == mWidth && h == mHeight)
        return true;
    if (w > std::numeric_limits<int>::max() - 3)
        return false;
    const int span = (w + 3) & ~3;
    uint8_t* bits = nullptr;
    if (span > 0 && h > 0) {
        const size_t rowBytes = static_cast<size_t>(span) * 4;
        if (static_cast<size_t>(h) > std::numeric_limits<size_t>::max() / 2 / rowBytes)
            return false;
        bits = AllocatePixels(rowBytes * static_cast<size_t>(h), mStorage == Storage::kMapped);
        if (!bits)
            return false;
    }
    FreePixels(mBits, Bytes(), mStorage == Storage::kMapped);
    mBits = bits;
    mWidth = w;
    mHeight = h;
    mSpan = span;
    return true;
}

namespace {

// s + (d - s) * c / 256, truncated toward zero, c = 255 - sa: the result stays between s and d.
inline uint8_t mixChannel(int s, int d, int c) {
    return static_cast<uint8_t>(s + (d - s) * c / 256);
}

void copyAlphaRowScalar(uint8_t* d, const uint8_t* s, int n) {
    for (int i = 0; i < n; ++i, d += 4, s += 4) {
        const int sa = s[0];
        if (sa == 0)
            continue;
        if (sa == 255) {
            std::memcpy(d, s, 4);
            continue;
        }
        const int c = 255 - sa;
        d[1] = mixChannel(s[1], d[1], c);
        d[2] = mixChannel(s[2], d[2], c);
        d[3] = mixChannel(s[3], d[3], c);
        d[0] = static_cast<uint8_t>(std::min(255, d[0] + sa));
    }
}

#ifdef SORVEL_LICE_X86

// The vector forms use |d - s| * c >> 8 and add or subtract it by the sign of d - s, which is
// exactly the truncation toward zero of the scalar form. Each 16-bit lane holds two bytes of one
// pixel and c = 255 - sa of that pixel; the product fits 16 bits unsigned (255 * 254). Fully
// opaque pixels come out as the source unchanged (c = 0, alpha saturates).

void copyAlphaRowSse2(uint8_t* d, const uint8_t* s, int n) {
    const __m128i alphaMask = _mm_set1_epi32(0xff);
    const __m128i lowBytes = _mm_set1_epi16(0xff);
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= n; i += 4, d += 16, s += 16) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i sa = _mm_and_si128(sv, alphaMask);
        const __m128i transparent = _mm_cmpeq_epi32(sa, zero);
        if (_mm_movemask_ps(_mm_castsi128_ps(transparent)) == 0xf)
            continue;
        if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(sa, alphaMask))) == 0xf) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), sv);
            continue;
        }
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        const __m128i c32 = _mm_sub_epi32(alphaMask, sa);
        const __m128i c = _mm_or_si128(c32, _mm_slli_epi32(c32, 16));
        const __m128i hi = _mm_max_epu8(sv, dv);
        const __m128i diff = _mm_sub_epi8(hi, _mm_min_epu8(sv, dv));
        const __m128i up = _mm_cmpeq_epi8(hi, dv);
        const __m128i qEven = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(diff, lowBytes), c), 8);
        const __m128i qOdd =
            _mm_andnot_si128(lowBytes, _mm_mullo_epi16(_mm_srli_epi16(diff, 8), c));
        const __m128i q = _mm_or_si128(qEven, qOdd);
        __m128i r = _mm_or_si128(_mm_and_si128(up, _mm_add_epi8(sv, q)),
                                 _mm_andnot_si128(up, _mm_sub_epi8(sv, q)));
        r = _mm_or_si128(_mm_andnot_si128(alphaMask, r),
                         _mm_and_si128(alphaMask, _mm_adds_epu8(dv, sv)));
        r = _mm_or_si128(_mm_andnot_si128(transparent, r), _mm_and_si128(transparent, dv));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), r);
    }
    copyAlphaRowScalar(d, s, n - i);
}

// The AVX2 forms work on eight pixels at once with the same sign rule as the SSE2 form.

// c = 255 - sa in both 16-bit lanes of each pixel, raised to 256 where sa = 0 so that such a
// pixel comes out unchanged (q = |d - s|); at sa = 255, c = 0 gives the source.
__attribute__((target("avx2"))) inline __m256i coverageAvx2(__m256i sv) {
    const __m256i alphaToLanes =
        _mm256_setr_epi8(0, -1, 0, -1, 4, -1, 4, -1, 8, -1, 8, -1, 12, -1, 12, -1, 0, -1, 0, -1, 4,
                         -1, 4, -1, 8, -1, 8, -1, 12, -1, 12, -1);
    const __m256i sa = _mm256_shuffle_epi8(sv, alphaToLanes);
    return _mm256_sub_epi16(_mm256_sub_epi16(_mm256_set1_epi16(0xff), sa),
                            _mm256_cmpeq_epi16(sa, _mm256_setzero_si256()));
}

// diff * c >> 8 for every byte: the even bytes from the high half of a product with the byte
// shifted up, the odd bytes from the high byte of a plain product. Neither overflows 16 bits.
__attribute__((target("avx2"))) inline __m256i scaleBytesAvx2(__m256i diff, __m256i c) {
    const __m256i qEven = _mm256_mulhi_epu16(_mm256_slli_epi16(diff, 8), c);
    const __m256i qOdd = _mm256_mullo_epi16(_mm256_srli_epi16(diff, 8), c);
    return _mm256_blendv_epi8(qOdd, qEven, _mm256_set1_epi16(0xff));
}

__attribute__((target("avx2"))) inline __m256i withAlphaAvx2(__m256i colour, __m256i sv,
                                                             __m256i dv) {
    return _mm256_blendv_epi8(colour, _mm256_adds_epu8(dv, sv), _mm256_set1_epi32(0xff));
}

__attribute__((target("avx2"))) inline __m256i blendAvx2(__m256i sv, __m256i dv) {
    const __m256i hi = _mm256_max_epu8(sv, dv);
    const __m256i q =
        scaleBytesAvx2(_mm256_sub_epi8(hi, _mm256_min_epu8(sv, dv)), coverageAvx2(sv));
    const __m256i up = _mm256_cmpeq_epi8(hi, dv);
    return withAlphaAvx2(_mm256_blendv_epi8(_mm256_sub_epi8(sv, q), _mm256_add_epi8(sv, q), up), sv,
                         dv);
}

// A black source needs no sign: the colour is d * c >> 8.
__attribute__((target("avx2"))) inline __m256i blendBlackAvx2(__m256i sv, __m256i dv) {
    return withAlphaAvx2(scaleBytesAvx2(dv, coverageAvx2(sv)), sv, dv);
}

__attribute__((target("avx2"))) inline __m256i loadAvx2(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline void storeAvx2(uint8_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// dv is the destination as it was before the row was started.
__attribute__((target("avx2"))) inline void copyAlphaGroupAvx2(uint8_t* d, __m256i sv, __m256i dv) {
    const __m256i alphaMask = _mm256_set1_epi32(0xff);
    if (_mm256_testnzc_si256(sv, alphaMask))
        storeAvx2(d, blendAvx2(sv, dv));
    else if (!_mm256_testz_si256(sv, alphaMask))
        storeAvx2(d, sv);
}

// n is at least 8.
__attribute__((target("avx2"))) inline void copyAlphaRowAvx2(uint8_t* d, const uint8_t* s, int n) {
    // The last group ends at the row's end and may overlap the group before it. It is blended
    // from the destination as it was before the row, so the overlapped pixels get the same values
    // twice and no pixel is left to a narrower path.
    const int last = n - 8;
    const __m256i lastS = loadAvx2(s + last * 4), lastD = loadAvx2(d + last * 4);
    const __m256i alphaMask = _mm256_set1_epi32(0xff);
    const __m256i colourMask = _mm256_set1_epi32(~0xff);
    int i = 0;
    // Sixteen pixels a step: transparent stretches are passed over, and the black of a shadow,
    // the commonest partial source, takes the short form.
    for (; i + 16 <= last; i += 16) {
        const uint8_t* sp = s + i * 4;
        uint8_t* dp = d + i * 4;
        const __m256i s0 = loadAvx2(sp), s1 = loadAvx2(sp + 32);
        const __m256i any = _mm256_or_si256(s0, s1);
        if (_mm256_testz_si256(any, alphaMask))
            continue;
        if (_mm256_testz_si256(any, colourMask)) {
            storeAvx2(dp, blendBlackAvx2(s0, loadAvx2(dp)));
            storeAvx2(dp + 32, blendBlackAvx2(s1, loadAvx2(dp + 32)));
            continue;
        }
        if (_mm256_testc_si256(_mm256_and_si256(s0, s1), alphaMask)) {
            storeAvx2(dp, s0);
            storeAvx2(dp + 32, s1);
            continue;
        }
        storeAvx2(dp, blendAvx2(s0, loadAvx2(dp)));
        storeAvx2(dp + 32, blendAvx2(s1, loadAvx2(dp + 32)));
    }
    for (; i < last; i += 8)
        copyAlphaGroupAvx2(d + i * 4, loadAvx2(s + i * 4), loadAvx2(d + i * 4));
    copyAlphaGroupAvx2(d + last * 4, lastS, lastD);
}

#endif

// Every row of one blit in one call; strides in bytes.
using RectFunction = void (*)(uint8_t* d, size_t dStride, const uint8_t* s, size_t sStride,
                              int width, int rows);

template <void (*Row)(uint8_t*, const uint8_t*, int)>
void copyAlphaRect(uint8_t* d, size_t dStride, const uint8_t* s, size_t sStride, int width,
                   int rows) {
    for (int i = 0; i < rows; ++i, d += dStride, s += sStride)
        Row(d, s, width);
}

#ifdef SORVEL_LICE_X86

__attribute__((target("avx2"))) void copyAlphaRectAvx2(uint8_t* d, size_t dStride, const uint8_t* s,
                                                       size_t sStride, int width, int rows) {
    if (width < 8) {
        copyAlphaRect<copyAlphaRowSse2>(d, dStride, s, sStride, width, rows);
        return;
    }
    for (int i = 0; i < rows; ++i, d += dStride, s += sStride)
        copyAlphaRowAvx2(d, s, width);
    // The compiler leaves the upper halves dirty on return; legacy SSE code after it would then
    // run at a fraction of its speed.
    _mm256_zeroupper();
}

#endif

RectFunction alphaRectFunction() {
#ifdef SORVEL_LICE_X86
    static const RectFunction chosen =
        __builtin_cpu_supports("avx2") ? copyAlphaRectAvx2 : copyAlphaRect<copyAlphaRowSse2>;
    return chosen;
#else
    return copyAlphaRect<copyAlphaRowScalar>;
#endif
}

} // namespace

void LICE_Blit(LICE_IBitmap* dest, const LICE_IBitmap* src, int x, int y, int srcL, int srcT,
               int srcR, int srcB, float weight, int mode) {
    if (!dest || !src || weight == 0.0f)
        return;
    const bool useAlpha = (mode & LICE_BLIT_USE_ALPHA) != 0;
    if ((mode & LICE_BLIT_MODE_MASK) != LICE_BLIT_MODE_COPY)
        return;
    // The alpha-weighted copy takes the weight as trunc(weight * 256); only 256 is implemented.
    if (useAlpha ? !(weight * 256.0f >= 256.0f && weight * 256.0f < 257.0f) : weight != 1.0f)
        return;

    // 64-bit so that no caller's rectangle can overflow the clipping arithmetic.
    long long dx = x, dy = y, l = srcL, t = srcT, r = srcR, b = srcB;
    if (l < 0) {
        dx -= l;
        l = 0;
    }
    if (t < 0) {
        dy -= t;
        t = 0;
    }
    r = std::min<long long>(r, src->getWidth());
    b = std::min<long long>(b, src->getHeight());

    const long long destW = dest->getWidth(), destH = dest->getHeight();
    if (dx < 0) {
        l -= dx;
        dx = 0;
    }
    if (dy < 0) {
        t -= dy;
        dy = 0;
    }
    if (r <= l || b <= t || dx >= destW || dy >= destH)
        return;
    r = std::min(r, l + destW - dx);
    b = std::min(b, t + destH - dy);
    if (r <= l || b <= t)
        return;

    const int width = static_cast<int>(r - l);
    const int rows = static_cast<int>(b - t);
    const size_t srcStride = static_cast<size_t>(src->getRowSpan()) * 4;
    const size_t destStride = static_cast<size_t>(dest->getRowSpan()) * 4;
    const uint8_t* sp = src->getBits() + static_cast<size_t>(t) * srcStride + l * 4;
    uint8_t* dp = dest->getBits() + static_cast<size_t>(dy) * destStride + dx * 4;

    if (!useAlpha) {
        for (int i = 0; i < rows; ++i, sp += srcStride, dp += destStride)
            std::memmove(dp, sp, static_cast<size_t>(width) * 4);
        return;
    }
    alphaRectFunction()(dp, destStride, sp, srcStride, width, rows);
}
