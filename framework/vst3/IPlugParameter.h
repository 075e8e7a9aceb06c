#pragma once

#include "public.sdk/source/vst/vstparameters.h"

class IParam;

// The host's view of one IParam. Conversions and texts come from the IParam itself; the
// normalized value the SDK object keeps is not what the host reads.
class IPlugParameter : public Steinberg::Vst::Parameter {
public:
    IPlugParameter(IParam* param, Steinberg::Vst::ParamID id, Steinberg::Vst::UnitID unitId);
    ~IPlugParameter() override;

    void toString(Steinberg::Vst::ParamValue valueNormalized,
                  Steinberg::Vst::String128 string) const override;
    bool fromString(const Steinberg::Vst::TChar* string,
                    Steinberg::Vst::ParamValue& valueNormalized) const override;
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const override;
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;

    OBJ_METHODS(IPlugParameter, Steinberg::Vst::Parameter)

    IParam* GetIParam() const { return mParam; }

private:
    IParam* mParam;
};

namespace sorvel::vst {

// Texts cross the host boundary as UTF-16; this plug-in's texts are ASCII, one character to
// one 16-bit unit. Both write at most 127 characters and the terminator.
void WidenText(const char* in, Steinberg::Vst::TChar* out);
void NarrowText(const Steinberg::Vst::TChar* in, char* out);

} // namespace sorvel::vst
