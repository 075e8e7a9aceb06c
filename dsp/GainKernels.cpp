#include "dsp/GainKernels.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define SORVEL_HAVE_AVX_PATH 1
#endif

namespace {

#ifdef SORVEL_HAVE_AVX_PATH
bool HasAvx() {
    static const bool avx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
    return avx;
}

// Four samples as doubles, whichever the buffer holds.
__attribute__((target("avx"))) inline __m256d Load4(const double* p) {
    return _mm256_loadu_pd(p);
}
__attribute__((target("avx"))) inline __m256d Load4(const float* p) {
    return _mm256_cvtps_pd(_mm_loadu_ps(p));
}
__attribute__((target("avx"))) inline void Store4(double* p, __m256d v) {
    _mm256_storeu_pd(p, v);
}
__attribute__((target("avx"))) inline void Store4(float* p, __m256d v) {
    _mm_storeu_ps(p, _mm256_cvtpd_ps(v));
}

// Whole groups of eight; returns where the scalar tail starts.
template <class In, class Out>
__attribute__((target("avx"))) int MultiplyAvx(const In* src, Out* dst, int n, double g) {
    const __m256d gg = _mm256_set1_pd(g);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256d a = _mm256_mul_pd(Load4(src + i), gg);
        const __m256d b = _mm256_mul_pd(Load4(src + i + 4), gg);
        Store4(dst + i, a);
        Store4(dst + i + 4, b);
    }
    return i;
}
#endif

// dst[i] = src[i] * g in double, stored in dst's type with one rounding. Multiplying by 1.0 is
// exact, so the conversions are the same loop.
template <class In, class Out> void Multiply(const In* src, Out* dst, int n, double g) {
    int i = 0;
#ifdef SORVEL_HAVE_AVX_PATH
    if (HasAvx())
        i = MultiplyAvx(src, dst, n, g);
#endif
    for (; i < n; ++i)
        dst[i] = static_cast<Out>(static_cast<double>(src[i]) * g);
}

} // namespace

void ScaleByGain(const double* src, double* dst, int n, double g) {
    Multiply(src, dst, n, g);
}

void ScaleByGain(const float* src, float* dst, int n, double g) {
    Multiply(src, dst, n, g);
}

void WidenToDouble(const float* src, double* dst, int n) {
    Multiply(src, dst, n, 1.0);
}

void NarrowToFloat(const double* src, float* dst, int n) {
    Multiply(src, dst, n, 1.0);
}
