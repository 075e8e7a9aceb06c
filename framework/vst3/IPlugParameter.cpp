/*
 * Presents one IParam to the host as a VST3 parameter: the constructor fills the SDK's info from
 * it once, and the conversions ask it on each call. WidenText and NarrowText carry the texts
 * between 8-bit and 16-bit characters.
 */
#include "framework/vst3/IPlugParameter.h"

#include <cmath>
#include <cstdlib>

#include "framework/plug/IParam.h"

namespace sorvel::vst {

namespace {
constexpr int kMaxTextChars = 127;
}

void WidenText(const char* in, Steinberg::Vst::TChar* out) {
    int i = 0;
    // The cast goes through unsigned char, so that a byte such as 0xE9 becomes 0x00E9 and is not
    // sign-extended to 0xFFE9. A null text gives an empty one.
    for (; in && in[i] && i < kMaxTextChars; ++i)
        out[i] = static_cast<Steinberg::Vst::TChar>(static_cast<unsigned char>(in[i]));
    out[i] = 0;
}

void NarrowText(const Steinberg::Vst::TChar* in, char* out) {
    int i = 0;
    for (; in && in[i] && i < kMaxTextChars; ++i)
        out[i] = static_cast<char>(in[i] & 0xFF);
    out[i] = 0;
}

} // namespace sorvel::vst

using namespace Steinberg;
using namespace Steinberg::Vst;

IPlugParameter::IPlugParameter(IParam* param, ParamID id, UnitID unitId) : mParam(param) {
    info.id = id;
    sorvel::vst::WidenText(param->GetNameForHost(), info.title);
    info.shortTitle[0] = 0;
    sorvel::vst::WidenText(param->GetUnitLabelForHost(), info.units);
    const double min = param->GetMin(), max = param->GetMax();
    // Zero steps means continuous; an integer range of 0 to 3 gives 3 steps, that is 4 values.
    info.stepCount = param->Type() == IParam::kTypeDouble ? 0 : static_cast<int32>(max - min);
    // A default of 25 in 0 to 100 with shape 2 gives 0.25 ^ (1 / 2) = 0.5. The division needs max
    // to differ from min.
    info.defaultNormalizedValue =
        std::pow((param->GetDefault() - min) / (max - min), 1.0 / param->GetShape());
    info.flags = param->GetCanAutomate() ? ParameterInfo::kCanAutomate : 0;
    info.unitId = unitId;
    precision = param->GetPrecision();
}

IPlugParameter::~IPlugParameter() = default;

void IPlugParameter::toString(ParamValue valueNormalized, String128 string) const {
    if (!string)
        return;
    char text[128];
    mParam->GetDisplayText(valueNormalized, true, text, sizeof text, true);
    sorvel::vst::WidenText(text, string);
}

bool IPlugParameter::fromString(const TChar* string, ParamValue& valueNormalized) const {
    char text[128];
    sorvel::vst::NarrowText(string, text);
    // atof reads the leading number, so "-6 dB" gives -6, and text without one gives 0.
    valueNormalized = mParam->ToNormalized(std::atof(text));
    return true;
}

ParamValue IPlugParameter::toPlain(ParamValue valueNormalized) const {
    return mParam->FromNormalized(valueNormalized);
}

ParamValue IPlugParameter::toNormalized(ParamValue plainValue) const {
    return mParam->ToNormalized(plainValue);
}
