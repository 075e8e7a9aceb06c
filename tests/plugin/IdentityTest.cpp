/*
 * Pins what a newly constructed plug-in reports about itself, and how a continuous parameter
 * derives its precision, maximum, shape and text from its declaration. The plug-in tests each
 * build their own Sorvel with no host and no set-up call, so they see constructor state only. The
 * parameter tests need no plug-in: they call InitContinuous on a bare IParam and read the result
 * back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "framework/plug/IParam.h"
#include "plugin/Sorvel.h"

namespace {

TEST(SorvelIdentity, NewInstance) {
    Sorvel plug;
    EXPECT_STREQ(plug.GetEffectName(), "TV Sorvel");
    EXPECT_STREQ(plug.GetProductName(), "");
    EXPECT_STREQ(plug.GetMfrName(), "Tessivane");
    EXPECT_EQ(plug.GetEffectVersion(), 0x00020501);
    EXPECT_EQ(plug.GetUniqueID(), 0x6161366B);
    EXPECT_EQ(plug.GetMfrID(), static_cast<int>(0x5473566E));
    EXPECT_EQ(plug.GetLatency(), 0);
    EXPECT_FALSE(plug.DoesMIDI());
    EXPECT_FALSE(plug.IsInstrument());
    EXPECT_EQ(plug.GetAPI(), kAPIVST3);
    // Nothing has configured this instance yet: the sample rate already has a default, while the
    // block size stays 0.
    EXPECT_EQ(plug.GetSampleRate(), 44100.0);
    EXPECT_EQ(plug.GetBlockSize(), 0);
    EXPECT_EQ(plug.GetCurrentPresetIdx(), 0);
    EXPECT_EQ(plug.GetHost(), -1);
    EXPECT_FALSE(plug.GetIsBypassed());
}

TEST(SorvelIdentity, GainParameter) {
    Sorvel plug;
    // A different count ends the test here, because parameter 0 is dereferenced next.
    ASSERT_EQ(plug.NParams(), 1);
    const IParam* gain = plug.GetParam(0);
    EXPECT_STREQ(gain->GetNameForHost(), "Gain");
    EXPECT_STREQ(gain->GetLabel(), "dB");
    EXPECT_STREQ(gain->GetGroupForHost(), "");
    EXPECT_EQ(gain->Type(), IParam::kTypeDouble);
    EXPECT_EQ(gain->Value(), 0.0);
    EXPECT_EQ(gain->GetDefault(), 0.0);
    EXPECT_EQ(gain->GetMin(), -12.0);
    EXPECT_EQ(gain->GetMax(), 12.0);
    EXPECT_EQ(gain->GetStep(), 0.1);
    EXPECT_EQ(gain->GetShape(), 1.0);
    EXPECT_EQ(gain->GetPrecision(), 1);
    EXPECT_TRUE(gain->GetCanAutomate());
}

TEST(SorvelIdentity, ChannelsPresetsAndLabels) {
    Sorvel plug;
    const auto& io = plug.ChannelIOs();
    ASSERT_EQ(io.size(), 2u);
    EXPECT_EQ(io[0].mIn, 1);
    EXPECT_EQ(io[0].mOut, 1);
    EXPECT_EQ(io[0].mSideChainIn, 0);
    EXPECT_EQ(io[1].mIn, 2);
    EXPECT_EQ(io[1].mOut, 2);
    EXPECT_EQ(io[1].mSideChainIn, 0);
    // The counts are those of the wider layout, 2 in and 2 out, before a host has chosen one.
    EXPECT_EQ(plug.NInChannels(), 2);
    EXPECT_EQ(plug.NOutChannels(), 2);
    EXPECT_EQ(plug.NSideChainChannels(), 0);
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_TRUE(plug.IsInputChannelConnected(ch));
        EXPECT_TRUE(plug.IsOutputChannelConnected(ch));
    }

    ASSERT_EQ(plug.NPresets(), 1);
    const IPreset* preset = plug.GetPreset(0);
    EXPECT_TRUE(preset->mInitialized);
    EXPECT_EQ(preset->mName, "-");
    ASSERT_EQ(preset->mChunk.Size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(preset->mChunk.GetBytes()[i], 0);

    ASSERT_EQ(plug.NInputBusLabels(), 1);
    ASSERT_EQ(plug.NOutputBusLabels(), 1);
    EXPECT_STREQ(plug.GetInputBusLabel(0), "main input");
    EXPECT_STREQ(plug.GetOutputBusLabel(0), "output");
}

TEST(SorvelIdentity, SmootherStartsAtSilenceAndUntouched) {
    Sorvel plug;
    const ParamSmoother& s = plug.GainSmoother();
    // The target is still 0.0 because only the constructor has run. GainModel starts at 1.0
    // instead, since initialisation has loaded preset 0 by then.
    EXPECT_EQ(s.GetCurrent(), 0.0);
    EXPECT_EQ(s.GetTarget(), 0.0);
    EXPECT_EQ(s.GetCoefficient(), 0.999);
    EXPECT_TRUE(s.IsStarted());
}

TEST(ParamDeclaration, PrecisionFollowsTheStep) {
    // Each pair is a step and the decimals needed to write it: 0.25 needs 2, 0.001 needs 3. The
    // step 0.0000001 would need 7 but gives 6, the cap.
    const struct {
        double step;
        int precision;
    } cases[] = {{1.0, 0}, {0.5, 1}, {0.25, 2}, {0.001, 3}, {0.0000001, 6}, {0.1, 1}};
    for (const auto& c : cases) {
        IParam p;
        p.InitContinuous("p", "", "", 0.0, 0.0, 100.0, c.step, 1.0);
        EXPECT_EQ(p.GetPrecision(), c.precision) << c.step;
    }
}

TEST(ParamDeclaration, RangeShapeAndDefault) {
    IParam p;
    // Minimum and maximum are both 0.0, an empty range. The maximum read back is 1.0, which equals
    // the minimum plus the step.
    p.InitContinuous("p", "", "", 0.0, 0.0, 0.0, 1.0, 1.0);
    EXPECT_EQ(p.GetMax(), 1.0);

    IParam shaped;
    shaped.InitContinuous("p", "", "", 0.0, 0.0, 1.0, 0.1, 2.0);
    // An exponent of 0.0 is ignored, both in a second declaration and in SetMappingExponent, so
    // the earlier 2.0 stays until 3.0 replaces it.
    shaped.InitContinuous("p", "", "", 0.0, 0.0, 1.0, 0.1, 0.0);
    EXPECT_EQ(shaped.GetShape(), 2.0);
    shaped.SetMappingExponent(0.0);
    EXPECT_EQ(shaped.GetShape(), 2.0);
    shaped.SetMappingExponent(3.0);
    EXPECT_EQ(shaped.GetShape(), 3.0);

    IParam outside;
    // The default is not clamped to the range: 50.0 stays the value although the maximum is 1.0.
    outside.InitContinuous("p", "", "", 50.0, 0.0, 1.0, 0.1, 1.0);
    EXPECT_EQ(outside.Value(), 50.0);
}

TEST(ParamDeclaration, LongNamesAreCutToTheField) {
    IParam p;
    // Of 100 characters 31 remain, the most that a 32-byte field holds beside its terminator.
    const std::string longName(100, 'x');
    p.InitContinuous(longName.c_str(), longName.c_str(), longName.c_str(), 0, 0, 1, 0.1, 1);
    EXPECT_EQ(std::strlen(p.GetNameForHost()), 31u);
    EXPECT_EQ(std::strlen(p.GetLabel()), 31u);
    EXPECT_EQ(std::strlen(p.GetGroupForHost()), 31u);
}

} // namespace
