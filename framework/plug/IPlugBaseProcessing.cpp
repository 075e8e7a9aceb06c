#include <algorithm>
#include <cstring>

#include "dsp/GainKernels.h"
#include "framework/plug/IPlugBase.h"

void IPlugBase::SetInputChannelConnections(int first, int count, bool connected) {
    const int end = std::min(first + count, NInChannels());
    for (int i = std::max(first, 0); i < end; ++i) {
        auto& rec = mInChannels[static_cast<size_t>(i)];
        rec.mConnected = connected;
        if (!connected) {
            mInData[static_cast<size_t>(rec.mSlot)] = rec.mScratchBuf.data();
            mInData32[static_cast<size_t>(rec.mSlot)] = nullptr;
        }
    }
}

void IPlugBase::SetOutputChannelConnections(int first, int count, bool connected) {
    const int end = std::min(first + count, NOutChannels());
    for (int i = std::max(first, 0); i < end; ++i) {
        auto& rec = mOutChannels[static_cast<size_t>(i)];
        rec.mConnected = connected;
        if (!connected) {
            mOutData[static_cast<size_t>(rec.mSlot)] = rec.mScratchBuf.data();
            mOutData32[static_cast<size_t>(rec.mSlot)] = nullptr;
        }
    }
}

// Side-chain mirroring exists only for plug-ins with side-chain inputs.
void IPlugBase::MarkMirroredSideChains(int) {}

void IPlugBase::SetBlockSize(int blockSize) {
    if (blockSize == mBlockSize)
        return;
    for (auto& rec : mInChannels) {
        rec.mScratchBuf.assign(static_cast<size_t>(std::max(blockSize, 0)), 0.0);
        mInData[static_cast<size_t>(rec.mSlot)] = rec.mScratchBuf.data();
        mInData32[static_cast<size_t>(rec.mSlot)] = nullptr;
    }
    for (auto& rec : mOutChannels) {
        rec.mScratchBuf.assign(static_cast<size_t>(std::max(blockSize, 0)), 0.0);
        mOutData[static_cast<size_t>(rec.mSlot)] = rec.mScratchBuf.data();
        mOutData32[static_cast<size_t>(rec.mSlot)] = nullptr;
    }
    mBlockSize = blockSize;
}

void IPlugBase::BindInputBuffers(double** const hostBufs, int first, int count, int) {
    const int end = std::min(first + count, NInChannels());
    int j = 0;
    for (int i = std::max(first, 0); i < end; ++i) {
        auto& rec = mInChannels[static_cast<size_t>(i)];
        if (rec.mConnected)
            mInData[static_cast<size_t>(rec.mSlot)] = hostBufs[j++];
    }
}

// The 32-bit buffers are only remembered here: ProcessAudioBlock32 decides whether they go
// through the scratch arrays.
void IPlugBase::BindInputBuffers(float** const hostBufs, int first, int count, int) {
    const int end = std::min(first + count, NInChannels());
    int j = 0;
    for (int i = std::max(first, 0); i < end; ++i) {
        auto& rec = mInChannels[static_cast<size_t>(i)];
        if (!rec.mConnected)
            continue;
        mInData32[static_cast<size_t>(rec.mSlot)] = hostBufs[j++];
        mInData[static_cast<size_t>(rec.mSlot)] = rec.mScratchBuf.data();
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
        mOutData32[static_cast<size_t>(rec.mSlot)] = hostBufs[j++];
        mOutData[static_cast<size_t>(rec.mSlot)] = rec.mScratchBuf.data();
    }
}

void IPlugBase::ProcessAudioBlock32(float** inputs, float** outputs, int nFrames) {
    for (int k = 0; k < NInChannels(); ++k)
        if (inputs[k])
            WidenToDouble(inputs[k], mInData[static_cast<size_t>(k)], nFrames);
    ProcessAudioBlock(mInData.data(), mOutData.data(), nFrames);
    for (int k = 0; k < NOutChannels(); ++k)
        if (outputs[k])
            NarrowToFloat(mOutData[static_cast<size_t>(k)], outputs[k], nFrames);
}

void IPlugBase::RenderBlock(int nFrames, bool singlePrecision) {
    if (singlePrecision)
        ProcessAudioBlock32(mInData32.data(), mOutData32.data(), nFrames);
    else
        ProcessAudioBlock(mInData.data(), mOutData.data(), nFrames);
    SilenceOutputsWithoutInput(nFrames, singlePrecision);
}

namespace {

template <class Sample> void CopyOrSilence(const Sample* in, Sample* out, int n) {
    if (!in)
        std::fill(out, out + n, Sample(0));
    else if (in != out)
        std::memmove(out, in, sizeof(Sample) * static_cast<size_t>(n));
}

} // namespace

// A straight copy in either sample size, so 32-bit audio passes through untouched.
void IPlugBase::PassInputsThrough(int nFrames, bool singlePrecision) {
    const int n = std::max(nFrames, 0);
    for (int k = 0; k < NOutChannels(); ++k) {
        if (!IsOutputChannelConnected(k))
            continue;
        const bool fed = IsInputChannelConnected(k);
        const auto idx = static_cast<size_t>(k);
        if (singlePrecision) {
            if (mOutData32[idx])
                CopyOrSilence(fed ? mInData32[idx] : nullptr, mOutData32[idx], n);
        } else if (mOutData[idx]) {
            CopyOrSilence(fed ? mInData[idx] : nullptr, mOutData[idx], n);
        }
    }
}

// Hosts reuse their buffers: an output left unwritten would play whatever it held before.
void IPlugBase::SilenceOutputsWithoutInput(int nFrames, bool singlePrecision) {
    const int n = std::max(nFrames, 0);
    for (int k = 0; k < NOutChannels(); ++k) {
        if (!IsOutputChannelConnected(k) || IsInputChannelConnected(k))
            continue;
        const auto idx = static_cast<size_t>(k);
        if (singlePrecision && mOutData32[idx])
            std::fill(mOutData32[idx], mOutData32[idx] + n, 0.0f);
        else if (!singlePrecision && mOutData[idx])
            std::fill(mOutData[idx], mOutData[idx] + n, 0.0);
    }
}
