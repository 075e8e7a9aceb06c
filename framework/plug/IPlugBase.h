#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/IEditorDelegate.h"
#include "framework/plug/IParam.h"
#include "framework/plug/StateChunk.h"
#include "framework/plug/WDL_Mutex.h"

// A forward declaration is enough because this header only stores and passes pointers.
class IGraphics;

enum EAPI { kAPIVST2 = 0, kAPIVST3 = 1, kAPIAU = 2, kAPIAAX = 3, kAPISA = 4 };

// One permitted channel layout. mIn is the total and already includes mSideChainIn, so the main
// input count is the difference of the two.
struct ChannelIO {
    int mIn = 0, mOut = 0, mSideChainIn = 0;
};

// A preset slot. Until mInitialized is set the chunk holds nothing to restore, and LoadPreset
// fills the slot instead of reading it.
struct IPreset {
    bool mInitialized = false;
    std::string mName = "empty";
    StateChunk mChunk;
};

// The plug-in base: parameters, presets, state, channels and bus labels, independent of the
// host API. The adapter for an API derives from it and talks to the host; the editor reaches it
// only as its IEditorDelegate.
//
// Threads in the comments: [main] is the host's main thread, [audio] its processing thread;
// "mutex" is the plug-in mutex, which is recursive.
class IPlugBase : public IEditorDelegate {
public:
    struct InputChannelRecord {
        bool mConnected = false;
        int mSlot = 0;
        std::vector<double> mScratchBuf;
        std::string mLabel;
        // Makes IsInputChannelConnected answer false even when mConnected is true.
        bool mMirrorsMainInput = false;
    };
    struct OutputChannelRecord {
        bool mConnected = false;
        int mSlot = 0;
        std::vector<double> mScratchBuf;
        std::string mLabel;
    };

    IPlugBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName,
              const char* productName, const char* mfrName, int vendorVersion, int uniqueID,
              int mfrID, int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst,
              EAPI plugAPI);
    virtual ~IPlugBase();

    IPlugBase(const IPlugBase&) = delete;
    IPlugBase& operator=(const IPlugBase&) = delete;

    // Hooks for the plug-in class, in this order.
    // [main, inside set-up; takes the mutex itself] after the sample rate and block size are
    // stored.
    virtual void ResetProcessing();
    // [main or audio, mutex held] The parameter's new plain value is stored: apply it.
    virtual void ApplyParameterChange(int paramIdx);
    // [audio, mutex held] One block, not bypassed, in 64-bit samples.
    virtual void ProcessAudioBlock(double** inputs, double** outputs, int nFrames);
    // [audio, mutex held] The host's 32-bit buffers, null for a disconnected channel. By default
    // they are widened into the scratch arrays, given to ProcessAudioBlock and rounded back; a
    // plug-in that can work on floats directly overrides it and saves two passes over memory.
    virtual void ProcessAudioBlock32(float** inputs, float** outputs, int nFrames);

    // [main or audio, mutex held] The parameter block of the saved state and of the presets.
    virtual bool WriteStateChunk(StateChunk* chunk) { return SerializeParams(chunk); }
    // Returns the position after the data read, so an override can continue from there. LoadPreset
    // treats a result below 1 as failure.
    virtual int ReadStateChunk(const StateChunk* chunk, int startPos) {
        return UnserializeParams(chunk, startPos);
    }
    // [main or audio, under the caller's lock: the mutex in processing and state loads, none in
    // initialize] Every parameter's value to the editor's controls.
    virtual void PushAllParamsToEditor();
    // [as PushAllParamsToEditor] A preset was loaded.
    virtual void OnPresetChanged() {}
    // [main, inside initialize, no lock] The host's name is known.
    virtual void HandleHostKnown() {}
    // [main; takes the mutex itself] The component is activated or deactivated.
    virtual void HandleActivation(bool active);
    // [main, no lock] An editor view was attached to or removed from the host's window.
    virtual void OnEditorOpened() {}
    virtual void OnEditorClosed() {}
    // [main, no lock] The host has given the view the size the plug-in asked for.
    virtual void HandleEditorResized() {}
    // [main, during construction; takes the mutex itself] Takes ownership of graphics on
    // entry, also when it throws.
    virtual void BindGraphics(IGraphics* graphics);

    // Edit gestures towards the host; the API adapter forwards them. None is called with the
    // mutex held.
    // [main, no lock] From SetParameterFromGUI, once the value is stored and applied.
    virtual void InformHostOfParamChange(int idx, double normalizedValue) = 0;
    // [main, no lock] From the editor's mouse handling.
    void BeginInformHostOfParamChange(int idx) override = 0;
    void EndInformHostOfParamChange(int idx) override = 0;
    void PopupHostContextMenu(int idx, int x, int y) override = 0;

    // IEditorDelegate, for the editor's controls: [main] unless said.
    // Takes the mutex around storing the value and applying it, then informs the host.
    void SetParameterFromGUI(int idx, double normalizedValue) override;
    // The VST3 rule: there the host owns the parameters' context menus.
    bool RightPressOpensHostMenu() const override { return mAPI == kAPIVST3; }
    // [any thread] Reads only the parameter's fixed range.
    bool ParamToNormalized(int idx, double plain, double* normalized) const override;
    // The value text with display texts used, as the caption shows it.
    bool GetParamDisplayText(int idx, char* text, int size) const override;
    const char* GetParamUnitLabel(int idx) const override;

    // Identity.
    const char* GetEffectName() const { return mEffectName.c_str(); }
    const char* GetProductName() const { return mProductName.c_str(); }
    const char* GetMfrName() const { return mMfrName.c_str(); }
    int GetEffectVersion() const { return mVersion; }
    int GetUniqueID() const { return mUniqueID; }
    int GetMfrID() const { return mMfrID; }
    int GetLatency() const { return mLatency; }
    bool DoesMIDI() const { return mDoesMIDI; }
    bool DoesStateChunks() const { return mDoesChunks; }
    bool IsInstrument() const { return mIsInst; }
    EAPI GetAPI() const { return mAPI; }
    void SetHost(const char* host, int version);
    // Gives -1 before SetHost, 0 for an unrecognised host, and otherwise the id from the table in
    // SetHost.
    int GetHost() const { return mHost; }
    int GetHostVersion() const { return mHostVersion; }

    // Parameters.
    int NParams() const { return static_cast<int>(mParams.size()); }
    // Returns null for an index out of range. The object stays owned by the plug-in, and its
    // address is stable because each parameter is allocated separately.
    IParam* GetParam(int idx) const {
        return idx >= 0 && idx < NParams() ? mParams[static_cast<size_t>(idx)].get() : nullptr;
    }
    IParam* ParamAt(int idx) const { return GetParam(idx); }

    // Presets.
    int NPresets() const { return static_cast<int>(mPresets.size()); }
    // The pointer refers into mPresets; an index out of range gives null.
    const IPreset* GetPreset(int idx) const {
        return idx >= 0 && idx < NPresets() ? &mPresets[static_cast<size_t>(idx)] : nullptr;
    }
    const char* GetPresetName(int idx) const;
    int GetCurrentPresetIdx() const { return mCurrentPresetIdx; }
    void FillPresetsFromCurrentState(const char* name, int count);
    // False for a bad index or when the state cannot be written or read; the current index then
    // stays as it was.
    bool LoadPreset(int idx);

    // State.
    bool SerializeParams(StateChunk* chunk);
    // Starts at startPos and returns the position reached; a negative position stops the reading.
    int UnserializeParams(const StateChunk* chunk, int startPos);

    // Channels and bus labels.
    int NInChannels() const { return static_cast<int>(mInChannels.size()); }
    int NOutChannels() const { return static_cast<int>(mOutChannels.size()); }
    // The largest side-chain count among the layouts, not that of the layout in use.
    int NSideChainChannels() const { return mSideChainChannels; }
    const std::vector<ChannelIO>& ChannelIOs() const { return mChannelIO; }
    bool LegalIO(int nIn, int nOut) const;
    // Asked for every channel of every block: kept inline.
    bool IsInputChannelConnected(int chIdx) const {
        if (chIdx < 0 || chIdx >= NInChannels())
            return false;
        const auto& rec = mInChannels[static_cast<size_t>(chIdx)];
        // Both conditions matter: a mirrored side chain has a connection but carries no signal of
        // its own.
        return rec.mConnected && !rec.mMirrorsMainInput;
    }
    bool IsOutputChannelConnected(int chIdx) const {
        return chIdx >= 0 && chIdx < NOutChannels() &&
               mOutChannels[static_cast<size_t>(chIdx)].mConnected;
    }
    void SetInputChannelConnections(int first, int count, bool connected);
    void SetOutputChannelConnections(int first, int count, bool connected);
    void MarkMirroredSideChains(int nFrames);
    void LabelInputBus(int idx, const char* label);
    void LabelOutputBus(int idx, const char* label);
    // The pointer lasts only until the labels are next changed. A bus without a label gives an
    // empty string.
    const char* GetInputBusLabel(int idx) const;
    const char* GetOutputBusLabel(int idx) const;
    int NInputBusLabels() const { return static_cast<int>(mInputBusLabels.size()); }
    int NOutputBusLabels() const { return static_cast<int>(mOutputBusLabels.size()); }
    void SetDefaultIOLabels();

    // Processing state.
    double GetSampleRate() const { return mSampleRate; }
    int GetBlockSize() const { return mBlockSize; }
    // Relaxed order is enough for a lone flag that does not announce other data.
    bool GetIsBypassed() const { return mIsBypassed.load(std::memory_order_relaxed); }
    void SetBypassed(bool b) { mIsBypassed.store(b, std::memory_order_relaxed); }
    void SetSampleRate(double sr) { mSampleRate = sr; }
    void SetBlockSize(int blockSize);
    void BindInputBuffers(double** const hostBufs, int first, int count, int nFrames);
    void BindInputBuffers(float** const hostBufs, int first, int count, int nFrames);
    void BindOutputBuffers(double** const hostBufs, int first, int count, int nFrames);
    void BindOutputBuffers(float** const hostBufs, int first, int count, int nFrames);
    // Render or copy the bound channels; a connected output whose input channel is not
    // connected gets silence either way.
    void RenderBlock(int nFrames, bool singlePrecision);
    void PassInputsThrough(int nFrames, bool singlePrecision);
    // Indexed by channel, side chain included. Entries start as null, so the buffers must be bound
    // before they are used.
    double** InputData() { return mInData.data(); }
    double** OutputData() { return mOutData.data(); }
    // Unlike GetParam, this does not check the index; callers stay below NInChannels.
    const InputChannelRecord& InChannel(int i) const { return mInChannels[static_cast<size_t>(i)]; }
    const OutputChannelRecord& OutChannel(int i) const {
        return mOutChannels[static_cast<size_t>(i)];
    }

    // Null until BindGraphics has run.
    IGraphics* GetGUI() const { return mGraphics; }
    IGraphics* EditorGraphics() const { return mGraphics; }

    WDL_Mutex& Mutex() { return mMutex; }

protected:
    // Protected so that derived adapters can lock it directly; others go through Mutex().
    WDL_Mutex mMutex;

private:
    void ParseChannelIO(const char* channelIOStr);
    void SilenceOutputsWithoutInput(int nFrames, bool singlePrecision);

    std::string mEffectName, mProductName, mMfrName;
    int mVersion, mUniqueID, mMfrID, mLatency;
    bool mDoesMIDI, mDoesChunks, mIsInst;
    EAPI mAPI;
    // The -1 lets callers tell a host that has not been reported from one that is unknown.
    int mHost = -1, mHostVersion = 0;

    // Held by pointer because IParam can be neither copied nor moved, which growing a vector of
    // values would require.
    std::vector<std::unique_ptr<IParam>> mParams;
    std::vector<IPreset> mPresets;
    // Starts at 0 and moves only when LoadPreset succeeds.
    int mCurrentPresetIdx = 0;

    std::vector<ChannelIO> mChannelIO;
    int mSideChainChannels = 0;
    std::vector<InputChannelRecord> mInChannels;
    std::vector<OutputChannelRecord> mOutChannels;
    std::vector<double*> mInData, mOutData;
    // The 32-bit path's host buffers; null while a channel is disconnected.
    std::vector<float*> mInData32, mOutData32;
    std::vector<std::string> mInputBusLabels, mOutputBusLabels;

    // A working default until SetSampleRate is called; the block size starts at zero.
    double mSampleRate = 44100.0;
    int mBlockSize = 0;
    std::atomic<bool> mIsBypassed{false};

    // An owning raw pointer, deleted in the destructor, so nothing else may delete the bound
    // graphics.
    IGraphics* mGraphics = nullptr;
};
