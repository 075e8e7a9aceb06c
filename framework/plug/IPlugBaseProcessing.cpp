#include <algorithm>
#include <cstring>

#include "framework/plug/IPlugBase.h"

bool IPlugBase::IsInputChannelConnected(int chIdx) const {
    if (chIdx < 0 || chIdx >= NInChannels())
        return false;
    const auto& rec = mInChannels[static_cast<size_t>(chIdx)];
    return rec.mConnected && !rec.mMirrorsMainInput;
}

bool IPlugBase::IsOutputChannelConnected(int chIdx) const {
    return chIdx >= 0 && chIdx < NOutChannels() &&
           mOutChannels[static_cast<size_t>(chIdx)].mConnected;
}

void IPlugBase::SetInputChannelConnections(int first, int count, bool connected) {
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
    for (auto& rec : mInChannels) {
        rec.mScratchBuf.assign(static_cast<size_t>(std::max(blockSize, 0)), 0.0);
        mInData[static_cast<size_t>(rec.mSlot)] = rec.mScratchBuf.data();
    }
    for (auto& rec : mOutChannels) {
        rec.mScratchBuf.assign(static_cast<size_t>(std::max(blockSize, 0)), 0.0);
        mOutData[static_cast<size_t>(rec.mSlot)] = rec.mScratchBuf.data();
        rec.mFDest = nullptr;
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

void IPlugBase::BindInputBuffers(float** const hostBufs, int first, int count, int nFrames) {
    const int end = std::min(first + count, NInChannels());
    int j = 0;
    for (int i = std::max(first, 0); i < end; ++i) {
        auto& rec = mInChannels[static_cast<size_t>(i)];
        if (!rec.mConnected)
            continue;
        const float* src = hostBufs[j++];
        double* dst = rec.mScratchBuf.data();
        for (int s = 0; s < nFrames; ++s)
            dst[s] = static_cast<double>(src[s]);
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
        rec.mFDest = hostBufs[j++];
        mOutData[static_cast<size_t>(rec.mSlot)] = rec.mScratchBuf.data();
    }
}

void IPlugBase::WriteOutputsBack(int nFrames) {
    for (auto& rec : mOutChannels) {
        if (!rec.mConnected || !rec.mFDest)
            continue;
        const double* src = rec.mScratchBuf.data();
        for (int s = 0; s < nFrames; ++s)
            rec.mFDest[s] = static_cast<float>(src[s]);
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
        const double* in = k < NInChannels() ? mInData[static_cast<size_t>(k)] : nullptr;
        if (in) {
            if (in != out)
                std::memmove(out, in, sizeof(double) * static_cast<size_t>(n));
        } else {
            std::fill(out, out + n, 0.0);
        }
    }
    if (singlePrecision)
        WriteOutputsBack(nFrames);
}
