/*
 * Joins IPlugBase to the VST3 interfaces in one reference-counted object, overriding the bus,
 * processing and controller defaults inherited from SingleComponentEffect. Edits made in the
 * plug-in go out through the InformHost methods, while host automation arrives with the data
 * passed to process(). Audio reaches the plug-in through pointer tables, one set per sample
 * precision. Open editor views are listed in mViews and each holds a reference on this object, so
 * the plug-in outlives them.
 */
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "framework/plug/IPlugBase.h"
#include "framework/vst3/SingleComponentEffect.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/ivstunits.h"

class IPlugVST3View;

// The VST3 adapter: one object is the host's component, audio processor and edit controller,
// and turns those calls into IPlugBase's parameters, presets, state and block rendering.
class IPlugVST3 : public IPlugBase, public sorvel::vst::SingleComponentEffect {
public:
    // tresult, int32 and the other SDK names come with SingleComponentEffect.
    using ParamID = Steinberg::Vst::ParamID;
    using ParamValue = Steinberg::Vst::ParamValue;
    using String128 = Steinberg::Vst::String128;

    // Hosts store parameter IDs in saved automation, so changing either value would cut existing
    // projects off from it. Both lie below 0x80000000, where VST3's host-reserved range starts,
    // and far above small indices counted from 0.
    static constexpr ParamID kPresetParamId = 0x70727374; // 'prst'
    static constexpr ParamID kBypassParamId = 0x62706173; // 'bpas'

    IPlugVST3(int nParams, const char* channelIOStr, int nPresets, const char* effectName,
              const char* productName, const char* mfrName, int vendorVersion, int uniqueID,
              int mfrID, int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst);
    // Each view keeps a reference until its own destructor, so when the last release() leads here
    // no view is left alive.
    ~IPlugVST3() override;

    // IPlugBase: edit gestures go to the host's component handler.
    void InformHostOfParamChange(int idx, double normalizedValue) override;
    // A gesture is begin, then changes, then end, with the same idx throughout; VST3 hosts expect
    // performEdit between beginEdit and endEdit and use the pair to bracket recorded automation.
    void BeginInformHostOfParamChange(int idx) override;
    void EndInformHostOfParamChange(int idx) override;
    void PopupHostContextMenu(int idx, int x, int y) override;

    // IPluginBase
    tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    // The base class empties its bus lists here and clears the flag that makes it refuse a second
    // initialize().
    tresult PLUGIN_API terminate() override;

    // IComponent
    tresult PLUGIN_API setActive(Steinberg::TBool state) override;

    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, int32 numIns,
                                          Steinberg::Vst::SpeakerArrangement* outputs,
                                          int32 numOuts) override;
    // The base accepts kSample32 alone, so double-precision blocks depend on this override.
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 PLUGIN_API getLatencySamples() override;
    tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    // VST3 lets a host call this with zero samples just to deliver parameter changes.
    tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;

    // IEditController
    tresult PLUGIN_API getParameterInfo(int32 paramIndex,
                                        Steinberg::Vst::ParameterInfo& info) override;
    ParamValue PLUGIN_API getParamNormalized(ParamID id) override;
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override;
    ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plain) override;
    // String128 holds 128 UTF-16 units including the terminator, so at most 127 units of text fit.
    tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                             String128 string) override;
    tresult PLUGIN_API getParamValueByString(ParamID id, Steinberg::Vst::TChar* string,
                                             ParamValue& valueNormalized) override;
    // The caller receives a reference it must release; that release is what eventually unlists the
    // view.
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

    // IUnitInfo
    int32 PLUGIN_API getUnitCount() override;
    tresult PLUGIN_API getUnitInfo(int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
    int32 PLUGIN_API getProgramListCount() override;
    tresult PLUGIN_API getProgramListInfo(int32 listIndex,
                                          Steinberg::Vst::ProgramListInfo& info) override;
    tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID listId, int32 programIndex,
                                      String128 name) override;
    tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID listId, int32 programIndex,
                                      Steinberg::Vst::CString attributeId,
                                      String128 attributeValue) override;
    tresult PLUGIN_API hasProgramPitchNames(Steinberg::Vst::ProgramListID listId,
                                            int32 programIndex) override;
    tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID listId, int32 programIndex,
                                           Steinberg::int16 midiPitch, String128 name) override;
    Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override;
    tresult PLUGIN_API selectUnit(Steinberg::Vst::UnitID unitId) override;
    tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType type,
                                    Steinberg::Vst::BusDirection dir, int32 busIndex, int32 channel,
                                    Steinberg::Vst::UnitID& unitId) override;
    tresult PLUGIN_API setUnitProgramData(int32 listOrUnitId, int32 programIndex,
                                          Steinberg::IBStream* data) override;

    // Open editor views register here; a view removes itself when it is destroyed.
    void AddView(IPlugVST3View* view);
    // A view's destructor calls this before giving up its reference, because that release may
    // delete the plug-in and mViews with it.
    void RemoveView(IPlugVST3View* view);
    // Includes views that are detached but not yet released, since removed() does not unlist a
    // view.
    int NViews() const { return static_cast<int>(mViews.size()); }

    OBJ_METHODS(IPlugVST3, sorvel::vst::SingleComponentEffect)
    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    // Routes addRef() and release() to the one count kept by the base, whichever interface the
    // caller holds.
    REFCOUNT_METHODS(sorvel::vst::SingleComponentEffect)

protected:
    // Both sides carry the same block: hosts differ in which one they save and read back.
    tresult getControllerState(Steinberg::IBStream* stream) override;
    tresult setControllerState(Steinberg::IBStream* stream) override;
    // IComponent and IEditController declare getState and setState with identical signatures, so
    // one class cannot override the two pairs separately under those names.
    tresult getProcessorState(Steinberg::IBStream* stream) override;
    tresult setProcessorState(Steinberg::IBStream* stream) override;

    // Editor views open on this instance; the attached one anchors host context menus.
    std::vector<IPlugVST3View*> mViews;

private:
    tresult WriteState(Steinberg::IBStream* stream);
    // The stream is sequential, so fields must be read in the order WriteState writes them.
    tresult ReadState(Steinberg::IBStream* stream);
    void AddBuses();
    void AddHostParameters();
    // A host may leave ProcessData's parameter changes null when nothing moved, so null is
    // ordinary input.
    void ApplyParameterChanges(Steinberg::Vst::IParameterChanges* changes);
    // offset and nFrames are in samples. For a 512-sample block split at 200, the second piece has
    // offset 200 and nFrames 312, and its channel pointers are the host's plus 200.
    void ConnectAndBind(Steinberg::Vst::ProcessData& data, bool singlePrecision, int offset,
                        int nFrames);
    static void SilenceOutputs(Steinberg::Vst::ProcessData& data);

    std::vector<std::string> mUnitNames;
    // Atomic so that one thread can set it while another reads it without a lock.
    std::atomic<bool> mSetupAccepted{false};
    // Held by value because the host's context pointer is good only during the process() call.
    // Zeroed at first, so its state flags mark no optional field as valid.
    Steinberg::Vst::ProcessContext mProcessContext{};
    // Host channel pointers advanced to the current piece of a block, sized at construction.
    std::vector<double*> mInPtrs64, mOutPtrs64;
    // Sizing these up front keeps allocation off the audio thread.
    std::vector<float*> mInPtrs32, mOutPtrs32;
};
