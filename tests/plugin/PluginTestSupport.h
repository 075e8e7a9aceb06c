#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ProcessHelpers.h"
#include "StreamHelpers.h"
#include "TestHost.h"
#include "pluginterfaces/base/ustring.h"

namespace plugtest {

using namespace Steinberg;
using namespace Steinberg::Vst;
using testhost::kBypassId;
using testhost::kGainId;
using testhost::kPresetId;

// The bundle, loaded once per test program.
inline const testhost::Module& TheModule() {
    static testhost::Module module;
    return module;
}

// An initialised instance of the bundle's class for each test, terminated after it.
class InstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        inst = testhost::ScopedInstance(testhost::CreateInitializedInstance(TheModule()));
        ASSERT_TRUE(inst);
    }
    // Here, not in the destructor: a derived fixture's handler, which the controller holds,
    // goes before this class's members.
    void TearDown() override { inst.Reset(); }

    testhost::ScopedInstance inst;
};

inline std::string Narrow(const TChar* text) {
    std::string s;
    for (; text && *text; ++text)
        s.push_back(static_cast<char>(*text));
    return s;
}

inline std::u16string Wide(const char* text) {
    std::u16string s;
    for (; *text; ++text)
        s.push_back(static_cast<char16_t>(*text));
    return s;
}

// The plug-in's arithmetic written out plainly: the smoother's step in its fixed order, the
// gain mapping, and what each block does to each sample.
struct GainModel {
    static constexpr double kCoefficient = 0.999;

    double current = 0.0;
    double target = 1.0; // initialisation loads preset 0: 0 dB
    double gainDb = 0.0;
    bool bypass = false;

    static double DbToAmp(double db) { return std::exp(db * 0.1151292546497); }

    void Tick() {
        const double p1 = current * kCoefficient;
        const double d = 1.0 - kCoefficient;
        const double p2 = d * target;
        current = p2 + p1;
    }
    void SetGainNormalized(double v) {
        gainDb = std::min(24.0 * v + -12.0, 12.0);
        target = DbToAmp(gainDb);
    }
    void LoadPreset0() {
        gainDb = 0.0;
        target = DbToAmp(0.0);
    }
    // One processed frame of one channel in the given sample size.
    static double Sample(int32 sampleSize, double in, double g) {
        const double y = in * g;
        return sampleSize == kSample64 ? y : static_cast<double>(static_cast<float>(y));
    }
};

inline double GainNormalized(const testhost::Instance& inst) {
    return inst.controller->getParamNormalized(kGainId);
}

inline bool Bypassed(const testhost::Instance& inst) {
    return inst.controller->getParamNormalized(kBypassId) == 1.0;
}

inline const char* SizeName(int32 size) {
    return size == kSample64 ? "64" : "32";
}

// Names the cases of a suite run once per sample size: Sample32, Sample64.
inline std::string SizeCaseName(const ::testing::TestParamInfo<int32>& info) {
    return std::string("Sample") + SizeName(info.param);
}

} // namespace plugtest
