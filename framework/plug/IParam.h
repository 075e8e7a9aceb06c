/*
 * Holds one parameter's value, range, response curve and display rules. Only the value is atomic;
 * the other fields are plain, so they must be set up before threads share the object. Reads of the
 * normalized value are computed from the plain value each time, so there is no second copy to keep
 * in step.
 */
#pragma once

#include <atomic>
#include <string>
#include <vector>

// One plug-in parameter. The plain value is atomic: the host's controller thread and the audio
// thread both touch it outside the plug-in mutex.
class IParam {
public:
    enum EParamType { kTypeNone, kTypeBool, kTypeInt, kTypeEnum, kTypeDouble };

    // Counts a terminator, so name, label and group keep at most 31 bytes each.
    static constexpr int kFieldSize = 32;

    IParam() = default;
    // The atomic member rules out copying, so owners hold parameters by pointer.
    IParam(const IParam&) = delete;
    IParam& operator=(const IParam&) = delete;

    void InitContinuous(const char* name, const char* label, const char* group, double defaultVal,
                        double minVal, double maxVal, double step, double shape);
    void SetMappingExponent(double e);

    EParamType Type() const { return mType; }
    // Relaxed order gives a whole, untorn double but does not order any other data between
    // threads.
    double Value() const { return mValue.load(std::memory_order_relaxed); }
    // Stores the value as given; callers that need the range enforced use Clamped first.
    void Set(double v) { mValue.store(v, std::memory_order_relaxed); }
    double GetMin() const { return mMin; }
    double GetMax() const { return mMax; }
    double GetStep() const { return mStep; }
    double GetShape() const { return mShape; }
    double GetDefault() const { return mDefault; }
    int GetPrecision() const { return mDisplayPrecision; }
    const char* GetNameForHost() const { return mName.c_str(); }
    const char* GetLabel() const { return mLabel.c_str(); }
    const char* GetGroupForHost() const { return mGroup.c_str(); }
    bool GetCanAutomate() const { return mCanAutomate; }
    bool GetNegateDisplay() const { return mNegateDisplay; }

    double DbToAmplitude() const;

    double ToNormalized(double plain) const;
    // Does not limit its input: 0 gives the minimum and 1 the maximum, while values above 1 land
    // beyond the maximum.
    double FromNormalized(double normalized) const;
    double GetNormalizedValue() const { return ToNormalized(Value()); }
    void SetFromNormalized(double normalized);
    // The plain value limited to the range: minimum test first, so NaN passes through.
    double Clamped(double v) const;

    // Appends without replacing, so a second text for the same value does not override a non-empty
    // first one.
    void SetDisplayText(int value, const char* text);
    // Writes at most size - 1 characters and the terminator.
    void GetDisplayText(double value, bool normalized, char* text, int size,
                        bool useDisplayTexts) const;
    void GetDisplayTextForHost(char* text, int size) const {
        GetDisplayText(Value(), false, text, size, true);
    }
    const char* GetUnitLabelForHost() const;

private:
    // The returned pointer refers into mDisplayTexts and may dangle after the next SetDisplayText.
    const char* DisplayTextFor(double value) const;

    struct DisplayText {
        int value;
        std::string text;
    };

    EParamType mType = kTypeNone;
    std::atomic<double> mValue{0.0};
    // mShape is the exponent applied to the 0..1 position; 1 is linear, and a larger one gives
    // finer control near the minimum.
    double mMin = 0.0, mMax = 1.0, mStep = 1.0, mShape = 1.0, mDefault = 0.0;
    int mDisplayPrecision = 0;
    bool mCanAutomate = true;
    bool mNegateDisplay = false;
    std::string mName, mLabel, mGroup;
    std::vector<DisplayText> mDisplayTexts;
};
