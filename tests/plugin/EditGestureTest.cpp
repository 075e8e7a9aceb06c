/*
 * Drives the plug-in object through the calls an editor control makes and checks what reaches the
 * host's handler, the parameter and the gain smoother. Each test gets a newly initialized plug-in,
 * and the handler is connected only where a test needs it.
 */
#include <gtest/gtest.h>

#include "RecordingComponentHandler.h"
#include "dsp/LevelFunctions.h"
#include "plugin/Sorvel.h"

namespace {

using Rec = testhost::RecordingComponentHandler;

// The editor is what calls these; here the test stands in for its controls.
class PluginEditGestures : public ::testing::Test {
protected:
    void SetUp() override {
        plug = new Sorvel();
        ASSERT_EQ(plug->initialize(nullptr), Steinberg::kResultOk);
    }
    void TearDown() override {
        plug->terminate();
        plug->release();
    }
    Sorvel* plug = nullptr;
    // As a fixture member it outlives TearDown(), where the plug-in holding its address is
    // released.
    Rec handler;
};

TEST_F(PluginEditGestures, ADragReachesTheHostAsOneGesture) {
    plug->setComponentHandler(&handler);
    plug->BeginInformHostOfParamChange(0);
    plug->SetParameterFromGUI(0, 0.75);
    plug->SetParameterFromGUI(0, 0.8);
    plug->EndInformHostOfParamChange(0);
    // Begin and end events carry no value of their own and are recorded with 0.0.
    const std::vector<Rec::Event> expected = {{Rec::kBegin, 0, 0.0},
                                              {Rec::kPerform, 0, 0.75},
                                              {Rec::kPerform, 0, 0.8},
                                              {Rec::kEnd, 0, 0.0}};
    EXPECT_EQ(handler.events, expected);
    EXPECT_DOUBLE_EQ(plug->getParamNormalized(0), 0.8);
    // The expected gain is 24 * 0.8 - 12 = 7.2 dB, written as a calculation because the comparison
    // is exact.
    EXPECT_EQ(plug->GainSmoother().GetTarget(), DbToAmp(24.0 * 0.8 + -12.0));
}

TEST_F(PluginEditGestures, WithoutAHandlerTheEditStillApplies) {
    plug->BeginInformHostOfParamChange(0);
    plug->SetParameterFromGUI(0, 0.75);
    plug->EndInformHostOfParamChange(0);
    EXPECT_EQ(plug->getParamNormalized(0), 0.75);
    EXPECT_EQ(plug->GetParam(0)->Value(), 6.0);
    EXPECT_EQ(plug->GainSmoother().GetTarget(), DbToAmp(6.0));
    // No block has been processed, so only the target has moved, to 6 dB (24 * 0.75 - 12).
    EXPECT_EQ(plug->GainSmoother().GetCurrent(), 0.0);
}

TEST_F(PluginEditGestures, HostContextMenuNeedsAnOpenView) {
    plug->setComponentHandler(&handler);
    plug->PopupHostContextMenu(0, 10, 10);
    EXPECT_TRUE(handler.menus.empty());
    EXPECT_TRUE(handler.events.empty());
}

TEST_F(PluginEditGestures, HostSideChangesDoNotReachTheAudio) {
    ASSERT_EQ(plug->setParamNormalized(0, 1.0), Steinberg::kResultOk);
    EXPECT_EQ(plug->GetParam(0)->Value(), 12.0);
    // The parameter now reads 12 dB, but the smoother still aims at amplitude 1.0, the 0 dB of the
    // default setting.
    EXPECT_EQ(plug->GainSmoother().GetTarget(), 1.0);
}

} // namespace
