/*
 * Carries audio between the host's buffers and the plug-in's double-precision processing.
 * Connection calls decide which channels take part, a bind call then points each connected channel
 * at a host buffer or at its own scratch buffer, and rendering works on the pointer tables mInData
 * and mOutData. Double buffers are used in place; float ones are widened into scratch while
 * binding and narrowed back after rendering. SetBlockSize sizes the scratch buffers, so it has to
 * come before float audio is bound, and channels must be bound again after it.
 */
#include <algorithm>
#include <cstring>

#include "framework/plug/IPlugBase.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Conversions several at a time; each is the same exact widening or nearest rounding as a
// scalar one, so the samples do not depend on the width. AVX where the processor has it, else
// SSE2 (always there on x86-64).
#if defined(__x86_64__)
__attribute__((target("avx"))) int WidenAvx(const float* src, double* dst, int n) {
    // Converts whole groups of eight and returns how many samples are done: for n = 13 it returns
    // 8 and leaves five to the caller. Call it only once HasAvx() has said yes, since the target
    // attribute lets AVX instructions in whatever the processor.
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        _mm256_storeu_pd(dst + i, _mm256_cvtps_pd(_mm_loadu_ps(src + i)));
        _mm256_storeu_pd(dst + i + 4, _mm256_cvtps_pd(_mm_loadu_ps(src + i + 4)));
    }
    return i;
}

__attribute__((target("avx"))) int NarrowAvx(const double* src, float* dst, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        _mm_storeu_ps(dst + i, _mm256_cvtpd_ps(_mm256_loadu_pd(src + i)));
        _mm_storeu_ps(dst + i + 4, _mm256_cvtpd_ps(_mm256_loadu_pd(src + i + 4)));
    }
    return i;
}

bool HasAvx() {
    // The comma runs the CPU detection before the query, and the static keeps the answer for later
    // calls.
    static const bool avx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
    return avx;
}
#endif

void Widen(const float* src, double* dst, int n) {
    int i = 0;
#if defined(__x86_64__)
    if (HasAvx())
        i = WidenAvx(src, dst, n);
    // Takes up where the AVX loop stopped, or at 0 without AVX. For n = 13 after AVX, i goes from
    // 8 to 12 here and the scalar loop does the last sample.
    for (; i + 4 <= n; i += 4) {
        const __m128 f = _mm_loadu_ps(src + i);
        _mm_storeu_pd(dst + i, _mm_cvtps_pd(f));
        // The conversion reads only the low two floats, so the high pair is moved down first.
        _mm_storeu_pd(dst + i + 2, _mm_cvtps_pd(_mm_movehl_ps(f, f)));
    }
#endif
    for (; i < n; ++i)
        dst[i] = static_cast<double>(src[i]);
}

void Narrow(const double* src, float* dst, int n) {
    int i = 0;
#if defined(__x86_64__)
    if (HasAvx())
        i = NarrowAvx(src, dst, n);
    for (; i + 4 <= n; i += 4) {
        const __m128 lo = _mm_cvtpd_ps(_mm_loadu_pd(src + i));
        const __m128 hi = _mm_cvtpd_ps(_mm_loadu_pd(src + i + 2));
        // Each conversion leaves its two floats in the low half; this joins the halves in order.
        _mm_storeu_ps(dst + i, _mm_movelh_ps(lo, hi));
    }
#endif
    for (; i < n; ++i)
        dst[i] = static_cast<float>(src[i]);
}

} // namespace

void IPlugBase::SetInputChannelConnections(int first, int count, bool connected) {
    // The range is cut to the channels that exist: first = -1 with count = 3 touches channels 0
    // and 1. Disconnecting swaps the host pointer for the channel's own scratch buffer, while
    // connecting leaves the old pointer until a bind call replaces it.
    const int end = std::min(first + count, NInChannels());
    for (int i = std::max(first, 0); i < end; ++i) {
        auto& rec = mInChannels[static_cast<size_t>(i)];
        rec.mConnected = connected;
        if (!connected)
            mInData[static_cast<size_t>(rec.mSlot)] = rec.mScratchBuf.data();
    }
}

void IPlugBase::SetOutputChannelConnections(int first, int count, bool connected) {
    const int end = std::min(first + count, NOutChannels());
    for (int i = std::max(first, 0); i < end; ++i) {
        auto& rec = mOutChannels[static_cast<size_t>(i)];
        rec.mConnected = connected;
        if (!connected)
            mOutData[static_cast<size_t>(rec.mSlot)] = rec.mScratchBuf.data();
    }
}

// Side-chain mirroring exists only for plug-ins with side-chain inputs.
void IPlugBase::MarkMirroredSideChains(int) {}

void IPlugBase::SetBlockSize(int blockSize) {
    if (blockSize == mBlockSize)
        return;
    // Reassigning a scratch buffer may move its memory, so the pointer tables must be set again in
    // the same loop.
    for (auto& rec : mInChannels) {
        rec.mScratchBuf.assign(static_cast<size_t>(std::max(blockSize, 0)), 0.0);
        mInData[static_cast<size_t>(rec.mSlot)] = rec.mScratchBuf.data();
    }
    for (auto& rec : mOutChannels) {
        rec.mScratchBuf.assign(static_cast<size_t>(std::max(blockSize, 0)), 0.0);
        mOutData[static_cast<size_t>(rec.mSlot)] = rec.mScratchBuf.data();
        // Cleared so that WriteOutputsBack skips the channel until a float bind gives it a new
        // destination.
        rec.mFDest = nullptr;
    }
    mBlockSize = blockSize;
}

void IPlugBase::BindInputBuffers(double** const hostBufs, int first, int count, int) {
    const int end = std::min(first + count, NInChannels());
    // j advances only for connected channels, so hostBufs is a dense list: with channels 0 and 2
    // connected out of three, channel 2 takes hostBufs[1].
    int j = 0;
    for (int i = std::max(first, 0); i < end; ++i) {
        auto& rec = mInChannels[static_cast<size_t>(i)];
        if (rec.mConnected)
            mInData[static_cast<size_t>(rec.mSlot)] = hostBufs[j++];
    }
}

void IPlugBase::BindInputBuffers(float** const hostBufs, int first, int count, int nFrames) {
    const int end = std::min(first + count, NInChannels());
    int j = 0;
    for (int i = std::max(first, 0); i < end; ++i) {
        auto& rec = mInChannels[static_cast<size_t>(i)];
        if (!rec.mConnected)
            continue;
        // nFrames must not exceed the block size given to SetBlockSize, as the scratch buffer
        // holds no more than that.
        double* dst = rec.mScratchBuf.data();
        Widen(hostBufs[j++], dst, nFrames);
        mInData[static_cast<size_t>(rec.mSlot)] = dst;
    }
}

void IPlugBase::BindOutputBuffers(double** const hostBufs, int first, int count, int) {
    const int end = std::min(first + count, NOutChannels());
    int j = 0;
    for (int i = std::max(first, 0); i < end; ++i) {
        auto& rec = mOutChannels[static_cast<size_t>(i)];
        if (rec.mConnected)
            mOutData[static_cast<size_t>(rec.mSlot)] = hostBufs[j++];
    }
}

void IPlugBase::BindOutputBuffers(float** const hostBufs, int first, int count, int) {
    const int end = std::min(first + count, NOutChannels());
    int j = 0;
    for (int i = std::max(first, 0); i < end; ++i) {
        auto& rec = mOutChannels[static_cast<size_t>(i)];
        if (!rec.mConnected)
            continue;
        // The host's float buffer is only remembered here; rendering fills the scratch buffer and
        // WriteOutputsBack narrows it into this destination.
        rec.mFDest = hostBufs[j++];
        mOutData[static_cast<size_t>(rec.mSlot)] = rec.mScratchBuf.data();
    }
}

void IPlugBase::WriteOutputsBack(int nFrames) {
    for (auto& rec : mOutChannels) {
        if (!rec.mConnected || !rec.mFDest)
            continue;
        Narrow(rec.mScratchBuf.data(), rec.mFDest, nFrames);
    }
}

void IPlugBase::RenderBlock(int nFrames, bool singlePrecision) {
    ProcessAudioBlock(mInData.data(), mOutData.data(), nFrames);
    if (singlePrecision)
        WriteOutputsBack(nFrames);
}

void IPlugBase::PassInputsThrough(int nFrames, bool singlePrecision) {
    const int n = std::max(nFrames, 0);
    for (int k = 0; k < NOutChannels(); ++k) {
        double* out = mOutData[static_cast<size_t>(k)];
        if (!out)
            continue;
        // Outputs without an input of the same number are filled with silence: with one input and
        // two outputs, the second output gets zeros.
        const double* in = k < NInChannels() ? mInData[static_cast<size_t>(k)] : nullptr;
        if (in) {
            // A host may hand over one buffer for both directions, in which case the samples are
            // already in place; memmove also copes with partly overlapping buffers.
            if (in != out)
                std::memmove(out, in, sizeof(double) * static_cast<size_t>(n));
        } else {
            std::fill(out, out + n, 0.0);
        }
    }
    if (singlePrecision)
        WriteOutputsBack(nFrames);
}
