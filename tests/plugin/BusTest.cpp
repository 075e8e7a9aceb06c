/*
 * Checks how the plug-in announces its audio buses and answers a host's requests to change them.
 * The fixture's Request() sends lists of speaker arrangements, and Bus() reads back the name and
 * arrangement of the one bus in a direction. Bus names serve as evidence: a bus made by
 * initialize() and one made by an accepted change are named differently, so a comparison of
 * BusView values shows whether a bus was replaced as well as what it carries.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PluginTestSupport.h"
#include "pluginterfaces/vst/vstspeaker.h"

namespace plugtest {
namespace {

struct BusView {
    std::string name;
    SpeakerArrangement arr;
    bool operator==(const BusView& o) const { return name == o.name && arr == o.arr; }
};

// Lets a failed EXPECT_EQ print a readable bus. The arrangement is a bit mask, hence hex; std::dec
// then restores the stream for whatever is printed next.
std::ostream& operator<<(std::ostream& os, const BusView& b) {
    return os << '"' << b.name << "\" 0x" << std::hex << b.arr << std::dec;
}

class BusArrangements : public InstanceTest {
protected:
    // Reads bus 0 after checking that it is the only one in its direction. It also checks that
    // getBusInfo() and getBusArrangement() agree: a stereo arrangement, for example, must come
    // with a channelCount of 2.
    BusView Bus(BusDirection dir) {
        BusInfo info{};
        EXPECT_EQ(inst.component->getBusCount(kAudio, dir), 1);
        EXPECT_EQ(inst.component->getBusInfo(kAudio, dir, 0, info), kResultOk);
        SpeakerArrangement arr = 0;
        EXPECT_EQ(inst.processor->getBusArrangement(dir, 0, arr), kResultOk);
        EXPECT_EQ(info.channelCount, SpeakerArr::getChannelCount(arr));
        return {Narrow(info.name), arr};
    }

    // The counts come from the vectors, so an empty list reaches the processor as a count of 0.
    tresult Request(std::vector<SpeakerArrangement> ins, std::vector<SpeakerArrangement> outs) {
        return inst.processor->setBusArrangements(ins.data(), static_cast<int32>(ins.size()),
                                                  outs.data(), static_cast<int32>(outs.size()));
    }
};

TEST_F(BusArrangements, InitializeMakesOneStereoMainBusEachWay) {
    for (BusDirection dir : {kInput, kOutput}) {
        BusInfo info{};
        ASSERT_EQ(inst.component->getBusInfo(kAudio, dir, 0, info), kResultOk);
        EXPECT_EQ(info.mediaType, kAudio);
        EXPECT_EQ(info.direction, dir);
        EXPECT_EQ(info.channelCount, 2);
        EXPECT_EQ(info.busType, kMain);
        EXPECT_EQ(info.flags, static_cast<uint32>(BusInfo::kDefaultActive));
    }
    EXPECT_EQ(Bus(kInput), (BusView{"main input", SpeakerArr::kStereo}));
    EXPECT_EQ(Bus(kOutput), (BusView{"output", SpeakerArr::kStereo}));

    BusInfo info{};
    SpeakerArrangement arr = 0;
    // With one audio bus each way, index 1 is just past the end and -1 just before the start.
    // Event buses do not exist at all, so even index 0 is refused.
    EXPECT_EQ(inst.component->getBusInfo(kAudio, kOutput, 1, info), kInvalidArgument);
    EXPECT_EQ(inst.component->getBusInfo(kAudio, kInput, -1, info), kInvalidArgument);
    EXPECT_EQ(inst.component->getBusInfo(kEvent, kInput, 0, info), kInvalidArgument);
    EXPECT_EQ(inst.processor->getBusArrangement(kOutput, 1, arr), kInvalidArgument);
    EXPECT_EQ(inst.component->activateBus(kAudio, kOutput, 1, true), kInvalidArgument);
    EXPECT_EQ(inst.component->activateBus(kEvent, kInput, 0, true), kInvalidArgument);
    EXPECT_EQ(inst.component->activateBus(kAudio, kOutput, 0, true), kResultOk);
}

TEST_F(BusArrangements, LegalAndIllegalRequests) {
    using namespace SpeakerArr;
    // The state after initialize(), which every refused request must leave as it was.
    const BusView mainIn{"main input", kStereo}, mainOut{"output", kStereo};
    struct Case {
        const char* what;
        std::vector<SpeakerArrangement> ins, outs;
        tresult result;
        BusView in, out;
    };
    // Stereo to stereo asks for what is already there, so it succeeds and keeps the initial names.
    // Mono to mono is the one case that replaces the buses, seen in the names "Input" and
    // "Output".
    const Case cases[] = {
        {"mono to mono", {kMono}, {kMono}, kResultOk, {"Input", kMono}, {"Output", kMono}},
        {"stereo to stereo", {kStereo}, {kStereo}, kResultOk, mainIn, mainOut},
        {"mono to stereo", {kMono}, {kStereo}, kResultFalse, mainIn, mainOut},
        {"stereo to mono", {kStereo}, {kMono}, kResultFalse, mainIn, mainOut},
        {"5.1 to 5.1", {k51}, {k51}, kResultFalse, mainIn, mainOut},
        {"two stereo inputs", {kStereo, kStereo}, {kStereo}, kResultFalse, mainIn, mainOut},
        {"no input", {}, {kStereo}, kResultFalse, mainIn, mainOut},
        {"no output", {kStereo}, {}, kResultFalse, mainIn, mainOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting over brings back the stereo buses; otherwise the mono buses of the first case
        // would carry over into the next ones.
        inst.component->terminate();
        ASSERT_EQ(inst.component->initialize(testhost::HostContext()), kResultOk);
        EXPECT_EQ(Request(c.ins, c.outs), c.result);
        EXPECT_EQ(Bus(kInput), c.in);
        EXPECT_EQ(Bus(kOutput), c.out);
    }
}

TEST_F(BusArrangements, ReplacedBusesKeepTheirNewNames) {
    using namespace SpeakerArr;
    // Going to mono and back replaces the buses twice. The arrangement ends as it began, but the
    // initial names do not return.
    ASSERT_EQ(Request({kMono}, {kMono}), kResultOk);
    ASSERT_EQ(Request({kStereo}, {kStereo}), kResultOk);
    EXPECT_EQ(Bus(kInput), (BusView{"Input", kStereo}));
    EXPECT_EQ(Bus(kOutput), (BusView{"Output", kStereo}));
    // A request for the present arrangement replaces nothing, and a refused one neither.
    ASSERT_EQ(Request({kStereo}, {kStereo}), kResultOk);
    EXPECT_EQ(Request({kMono}, {kStereo}), kResultFalse);
    EXPECT_EQ(Bus(kInput), (BusView{"Input", kStereo}));
}

TEST_F(BusArrangements, ExtraInputArrangementsStillReplaceTheMainBus) {
    using namespace SpeakerArr;
    // The first pair is legal: the buses change, but the answer reports the extra input.
    EXPECT_EQ(Request({kMono, kMono}, {kMono}), kResultFalse);
    EXPECT_EQ(Bus(kInput), (BusView{"Input", kMono}));
    EXPECT_EQ(Bus(kOutput), (BusView{"Output", kMono}));
}

TEST_F(BusArrangements, ComponentBaseAnswers) {
    TUID cid{};
    RoutingInfo in{}, out{};
    EXPECT_EQ(inst.component->getControllerClassId(cid), kNotImplemented);
    EXPECT_EQ(inst.component->setIoMode(kAdvanced), kNotImplemented);
    EXPECT_EQ(inst.component->getRoutingInfo(in, out), kNotImplemented);
    EXPECT_EQ(inst.processor->setProcessing(true), kNotImplemented);
    EXPECT_EQ(inst.processor->getLatencySamples(), 0u);
    EXPECT_EQ(inst.processor->getTailSamples(), 0u);
    EXPECT_EQ(inst.processor->canProcessSampleSize(kSample32), kResultOk);
    EXPECT_EQ(inst.processor->canProcessSampleSize(kSample64), kResultOk);
    // kSample32 is 0 and kSample64 is 1, so 2 and -1 are the nearest values outside the valid
    // range.
    EXPECT_EQ(inst.processor->canProcessSampleSize(2), kResultFalse);
    EXPECT_EQ(inst.processor->canProcessSampleSize(-1), kResultFalse);
    EXPECT_EQ(inst.component->setActive(true), kResultOk);
    EXPECT_EQ(inst.component->setActive(false), kResultOk);
}

} // namespace
} // namespace plugtest
