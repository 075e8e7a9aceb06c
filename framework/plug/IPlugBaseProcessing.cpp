#include <algorithm>
#include <cstring>

#include "dsp/GainKernels.h"
#include "framework/plug/IPlugBase.h"

namespace {

// Calls bind(record) for each channel record in [first, first + count), as far as there are
// records.
template <class Record, class Bind>
void ForChannels(std::vector<Record>& records, int first, int count, Bind bind) {
    const int end = std::min(first + count, static_cast<int>(records.size()));
    for (int i = std::max(first, 0); i < end; ++i)
        bind(records[static_cast<size_t>(i)]);
}

// What a disconnected channel, and every channel after a new block size, points at: its
// scratch array, and no 32-bit buffer.
template <class Record>
void PointAtScratch(Record& rec, std::vector<double*>& data, std::vector<float*>& data32) {
    data[static_cast<size_t>(rec.mSlot)] = rec.mScratchBuf.data();
    data32[static_cast<size_t>(rec.mSlot)] = nullptr;
}

// The host's buffers in order, one per connected channel, as the data pointers of their sample
// size. The 32-bit ones reach the scratch arrays only if ProcessAudioBlock32 takes them there.
template <class Record, class Sample>
void Bind(std::vector<Record>& records, int first, int count, Sample** hostBufs,
          std::vector<Sample*>& data) {
    int j = 0;
    ForChannels(records, first, count, [&](Record& rec) {
        if (rec.mConnected)
            data[static_cast<size_t>(rec.mSlot)] = hostBufs[j++];
    });
}

template <class Sample> void Silence(Sample* out, int n) {
    if (out)
        std::fill(out, out + n, Sample(0));
}

template <class Sample> void CopyOrSilence(const Sample* in, Sample* out, int n) {
    if (!in)
        Silence(out, n);
    else if (out && in != out)
        std::memmove(out, in, sizeof(Sample) * static_cast<size_t>(n));
}

} // namespace

void IPlugBase::SetInputChannelConnections(int first, int count, bool connected) {
    ForChannels(mInChannels, first, count, [&](InputChannelRecord& rec) {
        rec.mConnected = connected;
        if (!connected)
            PointAtScratch(rec, mInData, mInData32);
    });
}

void IPlugBase::SetOutputChannelConnections(int first, int count, bool connected) {
    ForChannels(mOutChannels, first, count, [&](OutputChannelRecord& rec) {
        rec.mConnected = connected;
        if (!connected)
            PointAtScratch(rec, mOutData, mOutData32);
    });
}

// Side-chain mirroring exists only for plug-ins with side-chain inputs.
void IPlugBase::MarkMirroredSideChains(int) {}

void IPlugBase::SetBlockSize(int blockSize) {
    if (blockSize == mBlockSize)
        return;
    const auto size = static_cast<size_t>(std::max(blockSize, 0));
    for (auto& rec : mInChannels) {
        rec.mScratchBuf.assign(size, 0.0);
        PointAtScratch(rec, mInData, mInData32);
    }
    for (auto& rec : mOutChannels) {
        rec.mScratchBuf.assign(size, 0.0);
        PointAtScratch(rec, mOutData, mOutData32);
    }
    mBlockSize = blockSize;
}

void IPlugBase::BindInputBuffers(double** const hostBufs, int first, int count, int) {
    Bind(mInChannels, first, count, hostBufs, mInData);
}

void IPlugBase::BindInputBuffers(float** const hostBufs, int first, int count, int) {
    Bind(mInChannels, first, count, hostBufs, mInData32);
}

void IPlugBase::BindOutputBuffers(double** const hostBufs, int first, int count, int) {
    Bind(mOutChannels, first, count, hostBufs, mOutData);
}

void IPlugBase::BindOutputBuffers(float** const hostBufs, int first, int count, int) {
    Bind(mOutChannels, first, count, hostBufs, mOutData32);
}

// In 32 bits every channel's data pointer is its scratch array.
void IPlugBase::ProcessAudioBlock32(float** inputs, float** outputs, int nFrames) {
    for (auto& rec : mInChannels) {
        const auto slot = static_cast<size_t>(rec.mSlot);
        mInData[slot] = rec.mScratchBuf.data();
        if (inputs[slot])
            WidenToDouble(inputs[slot], mInData[slot], nFrames);
    }
    for (auto& rec : mOutChannels)
        mOutData[static_cast<size_t>(rec.mSlot)] = rec.mScratchBuf.data();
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

// A straight copy in either sample size, so 32-bit audio passes through untouched.
void IPlugBase::PassInputsThrough(int nFrames, bool singlePrecision) {
    const int n = std::max(nFrames, 0);
    for (int k = 0; k < NOutChannels(); ++k) {
        if (!IsOutputChannelConnected(k) || !IsInputChannelConnected(k))
            continue;
        const auto idx = static_cast<size_t>(k);
        if (singlePrecision)
            CopyOrSilence(mInData32[idx], mOutData32[idx], n);
        else
            CopyOrSilence(mInData[idx], mOutData[idx], n);
    }
    SilenceOutputsWithoutInput(nFrames, singlePrecision);
}

// Hosts reuse their buffers: an output left unwritten would play whatever it held before.
void IPlugBase::SilenceOutputsWithoutInput(int nFrames, bool singlePrecision) {
    const int n = std::max(nFrames, 0);
    for (int k = 0; k < NOutChannels(); ++k) {
        if (!IsOutputChannelConnected(k) || IsInputChannelConnected(k))
            continue;
        const auto idx = static_cast<size_t>(k);
        if (singlePrecision)
            Silence(mOutData32[idx], n);
        else
            Silence(mOutData[idx], n);
    }
}
