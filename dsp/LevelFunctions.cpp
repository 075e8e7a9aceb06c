/*
 * Converts between linear amplitude, decibels and positions on a decibel scale, and measures,
 * compares or mixes buffers of doubles. The functions keep no state between calls. The scale
 * functions share the natural-log conversion, while AmpToDb uses log10 and a floor chosen by the
 * caller. Buffer functions accept n <= 0 as an empty buffer.
 */
#include "dsp/LevelFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

double NaturalLogToDb(double amp) {
    return std::log(amp) * AmpToDbFactor;
}

// Negative amplitudes fall below the threshold too, so -0.5 gives MinusInfinityDb just as 0 does.
double FlooredDb(double amp) {
    return amp < SilenceThreshold ? MinusInfinityDb : NaturalLogToDb(std::fabs(amp));
}

// On a scale of -60 to 0, -30 dB gives 0.5. The two ends must differ, or this divides by zero.
double Position(double dB, double loDb, double hiDb) {
    return (dB - loDb) / (hiDb - loDb);
}

} // namespace

double DbToAmp(double dB) {
    return std::exp(dB * DbToAmpFactor);
}

double AmpToDb(double amp, double floorDb) {
    if (amp <= 0.0)
        return floorDb;
    return 20.0 * std::log10(amp);
}

double ComputeRms(const double* buf, int n) {
    if (n <= 0)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += buf[i] * buf[i];
    return std::sqrt(sum / static_cast<double>(n));
}

double ComputeMean(const double* buf, int n) {
    if (n <= 0)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += buf[i];
    return sum / static_cast<double>(n);
}

double ComputeMax(const double* buf, int n) {
    // Also the result for an empty buffer. Values are compared with their sign, so {-0.5, -0.2}
    // gives -0.2.
    double m = MinusInfinityDb;
    for (int i = 0; i < n; ++i) {
        if (buf[i] > m)
            m = buf[i];
    }
    return m;
}

double LinearToNormalizedDb(double norm, double lo, double hi) {
    // Here lo and hi are amplitudes, not decibels. With lo 0.01, hi 1 and norm 0.5, v is 0.505 or
    // about -5.9 dB, which lies at about 0.85 between -40 and 0 dB.
    const double v = (hi - lo) * norm + lo;
    // A non-positive value has no logarithm; it is used as it stands.
    const double vDb = v > 0.0 ? NaturalLogToDb(v) : v;
    const double loDb = NaturalLogToDb(std::fabs(lo));
    const double hiDb = NaturalLogToDb(std::fabs(hi));
    return Position(vDb, loDb, hiDb);
}

double AmpToNormalizedDb(double amp, double loDb, double hiDb) {
    return Position(FlooredDb(amp), loDb, hiDb);
}

double AmpToNormalizedDbUnclamped(double amp, double loDb, double hiDb) {
    // Nothing replaces silence here: an amplitude of 0 has a logarithm of minus infinity, and the
    // position is infinite too.
    return Position(NaturalLogToDb(std::fabs(amp)), loDb, hiDb);
}

double NormalizedDbToAmp(double norm, double loDb, double hiDb) {
    return std::exp((norm * (hiDb - loDb) + loDb) * DbToAmpFactor);
}

// Averages in decibels, which amounts to a geometric mean: 1.0 and 0.01 are 0 and -40 dB, giving
// -20 dB or 0.1. One silent input pulls the result down to 0.
double AverageAmpInDb(double a, double b, double loDb, double hiDb) {
    const double range = hiDb - loDb;
    const double pa = (FlooredDb(a) - loDb) / range;
    const double pb = (FlooredDb(b) - loDb) / range;
    return std::exp((((pa + pb) * 0.5) * range + loDb) * DbToAmpFactor);
}

bool IsSilent(const double* buf, int n) {
    if (!buf)
        return true;
    for (int i = 0; i < n; ++i) {
        if (std::fabs(buf[i]) > SilenceThreshold)
            return false;
    }
    return true;
}

void MixToMono(std::vector<double>* out, const double* left, const double* right, int n) {
    if (!left && !right)
        return;
    // Out of memory leaves the vector as it was and nothing is written.
    try {
        // Resized before n is checked, so n <= 0 empties the vector instead of leaving old samples
        // in it.
        out->resize(n > 0 ? static_cast<size_t>(n) : 0);
    } catch (const std::bad_alloc&) {
        return;
    } catch (const std::length_error&) {
        return;
    }
    if (n <= 0)
        return;
    double* dst = out->data();
    if (left && right) {
        for (int i = 0; i < n; ++i)
            dst[i] = (left[i] + right[i]) * 0.5;
    } else {
        // A lone channel is copied at full level, not halved.
        std::memcpy(dst, left ? left : right, static_cast<size_t>(n) * sizeof(double));
    }
}

double ComputeSimilarity(const double* a, const double* b, int n) {
    if (n <= 0)
        return 1.0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += std::fabs(a[i] - b[i]);
    const double d = sum / static_cast<double>(n);
    // One minus the mean absolute difference: {1, 1} against {0.5, 1} differs by 0.25 on average
    // and gives 0.75. A mean difference of 1 or more gives 0.
    return 1.0 - std::min(1.0, std::max(0.0, d));
}

void CopyStereo(double** in, double** out, int n) {
    if (n <= 0)
        return;
    for (int ch = 0; ch < 2; ++ch) {
        if (in[ch] && out[ch])
            std::memcpy(out[ch], in[ch], static_cast<size_t>(n) * sizeof(double));
    }
}
