/*
 * Checks how IPlugBase parses a channel configuration string, matches channel counts against it
 * and stores bus labels. Each test builds a BarePlug from a string and queries the result
 * directly, with no host or audio involved.
 */
#include <gtest/gtest.h>

#include "framework/plug/IPlugBase.h"

namespace {

// The base with its host side stubbed out: enough to parse channel configurations.
class BarePlug : public IPlugBase {
public:
    explicit BarePlug(const char* io)
        : IPlugBase(0, io, 0, "", "", "", 0, 0, 0, 0, false, false, false, kAPIVST3) {}
    void InformHostOfParamChange(int, double) override {}
    void BeginInformHostOfParamChange(int) override {}
    void EndInformHostOfParamChange(int) override {}
    void PopupHostContextMenu(int, int, int) override {}
};

TEST(ChannelIO, SideChainInputsCountAsInputs) {
    // The fields are inputs, outputs and side-chain inputs. The side chain is added to the inputs,
    // so mIn is 2 + 1 = 3.
    BarePlug plug("2-2-1");
    ASSERT_EQ(plug.ChannelIOs().size(), 1u);
    EXPECT_EQ(plug.ChannelIOs()[0].mIn, 3);
    EXPECT_EQ(plug.ChannelIOs()[0].mOut, 2);
    EXPECT_EQ(plug.ChannelIOs()[0].mSideChainIn, 1);
    EXPECT_EQ(plug.NInChannels(), 3);
    EXPECT_EQ(plug.NSideChainChannels(), 1);
}

TEST(ChannelIO, MissingNumbersCountAsZero) {
    // A space separates configurations. "2" gives neither outputs nor a side chain, and "1-1"
    // gives no side chain.
    BarePlug plug("2 1-1");
    ASSERT_EQ(plug.ChannelIOs().size(), 2u);
    EXPECT_EQ(plug.ChannelIOs()[0].mIn, 2);
    EXPECT_EQ(plug.ChannelIOs()[0].mOut, 0);
    EXPECT_EQ(plug.ChannelIOs()[1].mIn, 1);
    EXPECT_EQ(plug.ChannelIOs()[1].mOut, 1);
    EXPECT_EQ(plug.ChannelIOs()[1].mSideChainIn, 0);
}

TEST(ChannelIO, NullStringGivesNoConfiguration) {
    BarePlug plug(nullptr);
    EXPECT_TRUE(plug.ChannelIOs().empty());
    EXPECT_EQ(plug.NInChannels(), 0);
    EXPECT_EQ(plug.NOutChannels(), 0);
    // -1 matches any count, but there is no configuration for it to match.
    EXPECT_FALSE(plug.LegalIO(-1, -1));
}

TEST(ChannelIO, LegalIO) {
    BarePlug plug("1-1-0 2-2-0");
    EXPECT_TRUE(plug.LegalIO(1, 1));
    EXPECT_TRUE(plug.LegalIO(2, 2));
    EXPECT_TRUE(plug.LegalIO(-1, 2));
    // Both counts must fit the same configuration: 2 in and 1 out each occur, but not together.
    EXPECT_FALSE(plug.LegalIO(2, 1));
    EXPECT_FALSE(plug.LegalIO(1, 2));
}

TEST(BusLabels, RelabellingReplacesInPlace) {
    BarePlug plug("1-1-0 2-2-0");
    plug.LabelOutputBus(0, "Output");
    plug.LabelOutputBus(0, "new");
    ASSERT_EQ(plug.NOutputBusLabels(), 1);
    EXPECT_STREQ(plug.GetOutputBusLabel(0), "new");
    plug.LabelInputBus(2, "ignored");
    EXPECT_EQ(plug.NInputBusLabels(), 0);
    plug.LabelInputBus(1, "second");
    ASSERT_EQ(plug.NInputBusLabels(), 1);
    // The label set for input 1 is read back at 0, the position of the only stored label.
    EXPECT_STREQ(plug.GetInputBusLabel(0), "second");
}

} // namespace
