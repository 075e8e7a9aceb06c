/*
 * Holds the host-independent core of a plug-in: parameters, presets, channel layouts and bus
 * labels, with a plain pass-through as the default audio. The constructor sizes the parameter,
 * preset and channel lists. An edit from the editor is stored and applied under the mutex and then
 * reported to the host, while a preset load stores the values, applies them and then refreshes the
 * editor. Presets go through the virtual WriteStateChunk and ReadStateChunk, so a plug-in that
 * overrides these also changes what its presets hold.
 */
#include "framework/plug/IPlugBase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "framework/graphics/IGraphics.h"

namespace {

constexpr size_t kNameFieldSize = 128;

std::string NameField(const char* text) {
    std::string s = text ? text : "";
    // The limit counts bytes, not characters: at most 127 are kept, which leaves room for a
    // terminator in a field of 128.
    if (s.size() > kNameFieldSize - 1)
        s.resize(kNameFieldSize - 1);
    return s;
}

} // namespace

IPlugBase::IPlugBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName,
                     const char* productName, const char* mfrName, int vendorVersion, int uniqueID,
                     int mfrID, int latency, bool plugDoesMidi, bool plugDoesChunks,
                     bool plugIsInst, EAPI plugAPI)
    : mEffectName(NameField(effectName)), mProductName(NameField(productName)),
      mMfrName(NameField(mfrName)), mVersion(vendorVersion), mUniqueID(uniqueID), mMfrID(mfrID),
      mLatency(latency), mDoesMIDI(plugDoesMidi), mDoesChunks(plugDoesChunks), mIsInst(plugIsInst),
      mAPI(plugAPI) {
    for (int i = 0; i < nParams; ++i)
        mParams.push_back(std::make_unique<IParam>());
    // A negative count is raised to zero first, since the cast to size_t would turn it into an
    // enormous size.
    mPresets.resize(static_cast<size_t>(std::max(nPresets, 0)));
    ParseChannelIO(channelIOStr);
}

IPlugBase::~IPlugBase() {
    // The derived class is already destroyed here, so the surface and its controls must not call
    // back into the adapter's overrides while they are torn down.
    delete mGraphics;
}

// Reads layouts separated by spaces, each as in-out-sidechain; a number left out counts as 0, and
// a null string gives no layouts and no channels. The stored input count includes the side chain:
// "1-1 2-2-2" becomes {1, 1, 0} and {4, 2, 2}. The channel arrays take the largest count of any
// layout, here 4 inputs, 2 outputs and 2 side-chain channels.
void IPlugBase::ParseChannelIO(const char* str) {
    int nIn = 0, nOut = 0, nSide = 0;
    for (const char* p = str; p;) {
        int a = 0, b = 0, c = 0;
        std::sscanf(p, "%d-%d-%d", &a, &b, &c);
        mChannelIO.push_back({a + c, b, c});
        nIn = std::max(nIn, a + c);
        nOut = std::max(nOut, b);
        nSide = std::max(nSide, c);
        p = std::strchr(p, ' ');
        if (p)
            ++p;
    }
    mSideChainChannels = nSide;
    mInChannels.resize(static_cast<size_t>(nIn));
    mOutChannels.resize(static_cast<size_t>(nOut));
    mInData.assign(static_cast<size_t>(nIn), nullptr);
    mOutData.assign(static_cast<size_t>(nOut), nullptr);
    mInData32.assign(static_cast<size_t>(nIn), nullptr);
    mOutData32.assign(static_cast<size_t>(nOut), nullptr);
    for (int i = 0; i < nIn; ++i)
        mInChannels[static_cast<size_t>(i)].mSlot = i;
    for (int i = 0; i < nOut; ++i)
        mOutChannels[static_cast<size_t>(i)].mSlot = i;
}

void IPlugBase::ResetProcessing() {
    WDL_MutexLock lock(mMutex);
}

void IPlugBase::ApplyParameterChange(int) {}

void IPlugBase::ProcessAudioBlock(double** inputs, double** outputs, int nFrames) {
    const int nIn = NInChannels();
    for (int k = 0; k < NOutChannels(); ++k) {
        if (!IsOutputChannelConnected(k))
            continue;
        // A side-chain channel marked as mirroring the main input counts as not connected here, so
        // its output gets silence instead of a copy.
        if (k < nIn && IsInputChannelConnected(k))
            std::copy(inputs[k], inputs[k] + std::max(nFrames, 0), outputs[k]);
        else
            std::fill(outputs[k], outputs[k] + std::max(nFrames, 0), 0.0);
    }
}

void IPlugBase::HandleActivation(bool) {
    WDL_MutexLock lock(mMutex);
}

void IPlugBase::SetHost(const char* host, int version) {
    struct Known {
        const char* name;
        int id;
    };
    // The first entry found anywhere in the lower-cased name wins, so the order matters if a name
    // contains two of them. Two names may share a number, as the last two do.
    static const Known kHosts[] = {{"reaper", 1},  {"ardour", 2},    {"bitwig", 3},
                                   {"carla", 4},   {"cubase", 5},    {"nuendo", 6},
                                   {"renoise", 7}, {"tracktion", 8}, {"waveform", 8}};
    std::string lower = host ? host : "";
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // 0 stands for a host that was named but not recognised; -1, the member's initial value, means
    // SetHost has not run yet.
    mHost = 0;
    for (const auto& k : kHosts)
        if (lower.find(k.name) != std::string::npos) {
            mHost = k.id;
            break;
        }
    mHostVersion = version;
}

// The host hears of the edit after the mutex is released: a host may wait for its audio
// thread inside performEdit, and that thread for the mutex.
void IPlugBase::SetParameterFromGUI(int idx, double normalizedValue) {
    {
        WDL_MutexLock lock(mMutex);
        IParam* p = GetParam(idx);
        // An unknown index leaves the whole function, so the host is not informed of it either.
        if (!p)
            return;
        p->SetFromNormalized(normalizedValue);
        ApplyParameterChange(idx);
    }
    InformHostOfParamChange(idx, normalizedValue);
}

bool IPlugBase::ParamToNormalized(int idx, double plain, double* normalized) const {
    const IParam* param = GetParam(idx);
    // On an unknown index the caller's output is left untouched; only the return value tells.
    if (!param)
        return false;
    *normalized = param->ToNormalized(plain);
    return true;
}

bool IPlugBase::GetParamDisplayText(int idx, char* text, int size) const {
    const IParam* param = GetParam(idx);
    if (!param)
        return false;
    param->GetDisplayText(param->Value(), false, text, size, true);
    return true;
}

const char* IPlugBase::GetParamUnitLabel(int idx) const {
    const IParam* param = GetParam(idx);
    return param ? param->GetUnitLabelForHost() : "";
}

void IPlugBase::BindGraphics(IGraphics* graphics) {
    // Owned from entry: a PrepDraw that throws frees the surface and its controls.
    std::unique_ptr<IGraphics> owned(graphics);
    if (!owned)
        return;
    WDL_MutexLock lock(mMutex);
    // The flag is true with normalized values here and false with plain values in
    // PushAllParamsToEditor; flag and value have to be changed together.
    for (int i = 0; i < NParams(); ++i)
        owned->PushParamValue(i, true, GetParam(i)->GetNormalizedValue());
    owned->PrepDraw();
    // Ownership passes to the member only after PrepDraw has returned, so mGraphics never points
    // to a surface whose preparation failed.
    mGraphics = owned.release();
}

void IPlugBase::PushAllParamsToEditor() {
    if (!mGraphics)
        return;
    for (int i = 0; i < NParams(); ++i)
        mGraphics->PushParamValue(i, false, GetParam(i)->Value());
}

const char* IPlugBase::GetPresetName(int idx) const {
    const IPreset* p = GetPreset(idx);
    return p ? p->mName.c_str() : "";
}

// Each pass fills the first slot still uninitialised, and all of them get the same name and the
// current values. With 8 slots, 3 of them filled, a count of 10 fills the other 5 and the
// remaining passes do nothing.
void IPlugBase::FillPresetsFromCurrentState(const char* name, int count) {
    for (int n = 0; n < count; ++n) {
        auto it = std::find_if(mPresets.begin(), mPresets.end(),
                               [](const IPreset& p) { return !p.mInitialized; });
        if (it == mPresets.end())
            continue;
        it->mInitialized = true;
        it->mName = name ? name : "Empty";
        it->mChunk.Clear();
        // An empty preset would fail every later load of it, and the instance would stay
        // silent: a state that cannot be stored (memory ran out) fails the construction.
        if (!WriteStateChunk(&it->mChunk))
            throw std::bad_alloc();
    }
}

bool IPlugBase::LoadPreset(int idx) {
    if (idx < 0 || idx >= NPresets())
        return false;
    IPreset& preset = mPresets[static_cast<size_t>(idx)];
    // Choosing an unused slot does not change the sound: the slot becomes a snapshot of the
    // current state. Its number is one more than the presets already named this way, so after two
    // such slots the next is "user preset 3".
    if (!preset.mInitialized) {
        preset.mInitialized = true;
        const int n = 1 + static_cast<int>(
                              std::count_if(mPresets.begin(), mPresets.end(), [](const IPreset& p) {
                                  return p.mName.find("user preset") != std::string::npos;
                              }));
        char name[64];
        std::snprintf(name, sizeof name, "%s %d", "user preset", n);
        preset.mName = name;
        preset.mChunk.Clear();
        if (!WriteStateChunk(&preset.mChunk))
            return false;
    } else if (ReadStateChunk(&preset.mChunk, 0) < 1) {
        return false;
    }
    // The index is set before the hook so that OnPresetChanged sees the new preset, and the editor
    // is refreshed last so that it also shows values the hook has changed.
    mCurrentPresetIdx = idx;
    OnPresetChanged();
    PushAllParamsToEditor();
    return true;
}

bool IPlugBase::SerializeParams(StateChunk* chunk) {
    WDL_MutexLock lock(mMutex);
    // Values are written in index order with no count or names, so the order of the parameters is
    // the format: moving one would make older states load into the wrong parameters.
    for (const auto& p : mParams)
        if (!chunk->PutDouble(p->Value()))
            return false;
    return true;
}

int IPlugBase::UnserializeParams(const StateChunk* chunk, int startPos) {
    WDL_MutexLock lock(mMutex);
    int pos = startPos;
    for (int i = 0; i < NParams() && pos >= 0; ++i) {
        double v = 0.0;
        pos = chunk->GetDouble(&v, pos);
        IParam* p = GetParam(i);
        // Clamping keeps a stored value that lies outside the parameter's range from reaching the
        // plug-in.
        p->Set(p->Clamped(v));
    }
    // Applying waits until the values are stored, so a parameter whose effect depends on others
    // does not see a mix of old and new ones. The mutex is held across both loops for the same
    // reason.
    for (int i = 0; i < NParams(); ++i)
        ApplyParameterChange(i);
    return pos;
}

bool IPlugBase::LegalIO(int nIn, int nOut) const {
    return std::any_of(mChannelIO.begin(), mChannelIO.end(), [&](const ChannelIO& io) {
        // A negative count matches anything. The input count includes the side chain: for the
        // layout "2-2-2", (4, 2) and (-1, 2) are legal and (2, 2) is not.
        return (nIn < 0 || io.mIn == nIn) && (nOut < 0 || io.mOut == nOut);
    });
}

void IPlugBase::LabelInputBus(int idx, const char* label) {
    if (idx != 0 && idx != 1)
        return;
    if (idx < NInputBusLabels())
        mInputBusLabels.erase(mInputBusLabels.begin() + idx);
    // An index past the end appends instead of leaving a gap: label 1 given to an empty list lands
    // at 0. For an existing index, the erase above and this insert together replace the label.
    const int at = std::min(idx, NInputBusLabels());
    mInputBusLabels.insert(mInputBusLabels.begin() + at, label ? label : "");
}

void IPlugBase::LabelOutputBus(int idx, const char* label) {
    if (idx < 0)
        return;
    if (idx < NOutputBusLabels())
        mOutputBusLabels.erase(mOutputBusLabels.begin() + idx);
    const int at = std::min(idx, NOutputBusLabels());
    mOutputBusLabels.insert(mOutputBusLabels.begin() + at, label ? label : "");
}

// The returned pointer is good only until the input labels are next changed.
const char* IPlugBase::GetInputBusLabel(int idx) const {
    return idx >= 0 && idx < NInputBusLabels() ? mInputBusLabels[static_cast<size_t>(idx)].c_str()
                                               : "";
}

const char* IPlugBase::GetOutputBusLabel(int idx) const {
    return idx >= 0 && idx < NOutputBusLabels() ? mOutputBusLabels[static_cast<size_t>(idx)].c_str()
                                                : "";
}

void IPlugBase::SetDefaultIOLabels() {
    // Side-chain channels are part of the input total, so a plug-in with 2 inputs that are both
    // side chain gets no main input label.
    if (NInChannels() - NSideChainChannels() > 0)
        LabelInputBus(0, "main input");
    if (NOutChannels() >= 1)
        LabelOutputBus(0, "output");
}
