/*
 * Converts a parameter between its plain value, the 0..1 scale and display text. InitContinuous
 * sets the range, step and shape that the conversions rely on, so it runs before them. A value
 * arriving on the 0..1 scale passes through the curve, then step rounding for types other than
 * double, then the store. Display tries a named text first and falls back to a formatted number.
 */
#include "framework/plug/IParam.h"

#include <cmath>
#include <climits>
#include <cstdio>

#include "dsp/LevelFunctions.h"

namespace {

std::string Field(const char* text) {
    std::string s = text ? text : "";
    if (s.size() > IParam::kFieldSize - 1)
        s.resize(IParam::kFieldSize - 1);
    return s;
}

// Multiplies by ten until the step is whole: 0.25 becomes 2.5, then 25, giving 2 decimals. The cap
// of six ends the loop for steps such as 1/3.
int DecimalsOf(double step) {
    if (step == std::floor(step))
        return 0;
    int n = 0;
    double x = step;
    while (n < 6) {
        x *= 10.0;
        ++n;
        if (x == std::floor(x))
            break;
    }
    return n;
}

} // namespace

void IParam::InitContinuous(const char* name, const char* label, const char* group,
                            double defaultVal, double minVal, double maxVal, double step,
                            double shape) {
    if (mType == kTypeNone)
        mType = kTypeDouble;
    mName = Field(name);
    mLabel = Field(label);
    mGroup = Field(group);
    Set(defaultVal);
    mMin = minVal;
    // Keeps the range at least one step wide: min 0, max 0 and step 1 give a maximum of 1, so
    // ToNormalized has a nonzero divisor.
    mMax = std::max(maxVal, minVal + step);
    mStep = step;
    mDefault = defaultVal;
    mDisplayPrecision = DecimalsOf(step);
    // Zero leaves the earlier shape in place, because ToNormalized divides by it.
    if (shape != 0.0)
        mShape = shape;
}

void IParam::SetMappingExponent(double e) {
    if (e != 0.0)
        mShape = e;
}

double IParam::DbToAmplitude() const {
    return DbToAmp(Value());
}

double IParam::Clamped(double v) const {
    if (mMin > v)
        return mMin;
    return std::min(mMax, v);
}

namespace {

// x to the power 1 is x itself; skipping the call keeps host automation cheap.
double Power(double x, double e) {
    return e == 1.0 ? x : std::pow(x, e);
}

} // namespace

double IParam::ToNormalized(double plain) const {
    const double c = mMin > plain ? mMin : std::min(mMax, plain);
    // Undoes FromNormalized. With range 0..100 and shape 2, plain 25 gives 0.25 and then its root
    // 0.5; FromNormalized squares 0.5 and returns 25.
    return Power((c - mMin) / (mMax - mMin), 1.0 / mShape);
}

double IParam::FromNormalized(double normalized) const {
    return (mMax - mMin) * Power(normalized, mShape) + mMin;
}

void IParam::SetFromNormalized(double normalized) {
    double v = FromNormalized(normalized);
    if (mType != kTypeDouble)
        v = std::floor(v / mStep + 0.5) * mStep;
    // Rounding can overshoot the range: with maximum 10 and step 4, a value of 10 rounds to 12 and
    // is brought back to 10.
    Set(std::min(v, mMax));
}

void IParam::SetDisplayText(int value, const char* text) {
    mDisplayTexts.push_back({value, text ? text : ""});
}

const char* IParam::DisplayTextFor(double value) const {
    // Only a value that fits an int can name an entry (and only then is the cast defined).
    if (mDisplayTexts.empty() || !(value > INT_MIN - 1.0 && value < INT_MAX + 1.0))
        return nullptr;
    // The cast drops the fraction, so 2.7 finds the entry for 2. Among duplicate entries the
    // earliest with a non-empty text wins.
    const int key = static_cast<int>(value);
    for (const auto& d : mDisplayTexts)
        if (d.value == key && !d.text.empty())
            return d.text.c_str();
    return nullptr;
}

void IParam::GetDisplayText(double value, bool normalized, char* text, int size,
                            bool useDisplayTexts) const {
    if (!text || size <= 0)
        return;
    if (normalized)
        value = FromNormalized(value);
    // The lookup comes before the sign flip, so entries are keyed by the stored value and not by
    // the negated one shown.
    if (useDisplayTexts) {
        if (const char* t = DisplayTextFor(value)) {
            std::snprintf(text, size, "%s", t);
            return;
        }
    }
    if (mNegateDisplay)
        value = -value;
    if (mDisplayPrecision == 0)
        std::snprintf(text, size, "%d", static_cast<int>(value));
    else
        std::snprintf(text, size, "%.*f", mDisplayPrecision, value);
}

// A value shown as a named text has no unit, so the label is sent only with numbers.
const char* IParam::GetUnitLabelForHost() const {
    return DisplayTextFor(Value()) ? "" : mLabel.c_str();
}
