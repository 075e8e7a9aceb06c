/*
 * Checks how the plug-in saves and restores its state: a twelve-byte block holding the gain in dB,
 * from -12 to 12, as a little-endian double, then a 32-bit bypass word. In-memory streams carry
 * the blocks, count the calls made on them and can fail a chosen read or write. Controller and
 * component calls work on the same values, so a restore through one shows in a save through the
 * other. The later tests watch the restart notice that a controller restore sends to the host's
 * handler, and the glide of the audible gain towards a restored value.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <limits>
#include <thread>

#include "PluginTestSupport.h"
#include "RecordingComponentHandler.h"

namespace plugtest {
namespace {

using Bytes = std::vector<uint8_t>;
using testhost::Concat;
using testhost::DoubleLE;
using testhost::Int32LE;
using testhost::TestStream;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

enum class Side { kController, kComponent };

tresult SaveThrough(const testhost::Instance& inst, Side side, IBStream* stream) {
    return side == Side::kController ? inst.controller->getState(stream)
                                     : inst.component->getState(stream);
}

tresult LoadThrough(const testhost::Instance& inst, Side side, IBStream* stream) {
    return side == Side::kController ? inst.controller->setState(stream)
                                     : inst.component->setState(stream);
}

// The rules of the block hold for both sides' calls, so each test runs through each.
class State : public InstanceTest, public ::testing::WithParamInterface<Side> {
protected:
    tresult Save(IBStream* stream) { return SaveThrough(inst, GetParam(), stream); }
    tresult Load(IBStream* stream) { return LoadThrough(inst, GetParam(), stream); }

    // Saves and checks the way of writing too: one write for the gain and one for the bypass word,
    // with no seek, tell or read. The checks are EXPECT because gtest's ASSERT macros need a
    // function that returns void.
    Bytes Saved() {
        TestStream stream;
        EXPECT_EQ(Save(&stream), kResultOk);
        EXPECT_EQ(stream.writes, 2);
        EXPECT_EQ(stream.seeks + stream.tells + stream.reads, 0);
        return stream.bytes;
    }

    tresult Restore(Bytes bytes) {
        TestStream stream(std::move(bytes));
        return Load(&stream);
    }

    // Takes the gain from the first eight saved bytes. The copy keeps their order, so it relies on
    // a little-endian machine; no bits are lost, and callers can compare with EXPECT_EQ.
    double GainDb() {
        const Bytes b = Saved();
        double v;
        std::memcpy(&v, b.data(), 8);
        return v;
    }
};

TEST_P(State, FreshInstanceSavesTwelveZeroBytes) {
    EXPECT_EQ(Saved(), Bytes(12, 0));
}

TEST_P(State, ExactBytes) {
    ASSERT_EQ(Restore(Concat({DoubleLE(-12.0), Int32LE(1)})), kResultOk);
    // -12 is -1.5 * 2^3: the biased exponent is 1023 + 3 = 0x402, or 0xC02 with the sign bit, and
    // the fraction starts with 8. The double is 0xC028000000000000, saved with its low byte first.
    EXPECT_EQ(Saved(), (Bytes{0, 0, 0, 0, 0, 0, 0x28, 0xC0, 1, 0, 0, 0}));
    ASSERT_EQ(Restore(Concat({DoubleLE(12.0), Int32LE(0)})), kResultOk);
    EXPECT_EQ(Saved(), (Bytes{0, 0, 0, 0, 0, 0, 0x28, 0x40, 0, 0, 0, 0}));
    // These are the bits of the double nearest to 0.1, 0x3FB999999999999A. A trip through float or
    // through the normalized value would lose the low bits and fail the comparison.
    ASSERT_EQ(Restore(Bytes{0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F, 0, 0, 0, 0}),
              kResultOk);
    EXPECT_EQ(GainDb(), 0.1);
    EXPECT_EQ(GainNormalized(inst), (0.1 + 12.0) / 24.0);
}

TEST_P(State, RestoredValuesAreLimitedToTheRangeOnly) {
    // Values beyond the range, infinities included, end at the nearer limit. 3.14159 has to come
    // back bit for bit, so a restored gain is not rounded to steps.
    const std::pair<double, double> cases[] = {
        {20.0, 12.0}, {-100.0, -12.0}, {kInf, 12.0}, {-kInf, -12.0}, {3.14159, 3.14159}};
    for (const auto& [stored, restored] : cases) {
        ASSERT_EQ(Restore(Concat({DoubleLE(stored), Int32LE(0)})), kResultOk) << stored;
        EXPECT_EQ(GainDb(), restored) << stored;
    }
}

TEST_P(State, AnyNonZeroBypassWordBypasses) {
    // 256 has a zero low byte and -1 is negative, so looking at one byte, at the sign or for
    // equality with 1 would fail here. Whatever the word was, the save writes 1.
    for (int32_t word : {1, 2, 256, -1}) {
        // Bypass goes off first; otherwise an ignored word would pass on the flag left by the
        // previous round.
        ASSERT_EQ(Restore(Concat({DoubleLE(0.0), Int32LE(0)})), kResultOk);
        EXPECT_FALSE(Bypassed(inst));
        ASSERT_EQ(Restore(Concat({DoubleLE(0.0), Int32LE(word)})), kResultOk);
        EXPECT_TRUE(Bypassed(inst)) << word;
        EXPECT_EQ(Saved(), Concat({DoubleLE(0.0), Int32LE(1)}));
    }
}

TEST_P(State, StreamWithoutBypassWord) {
    ASSERT_EQ(Restore(Concat({DoubleLE(0.0), Int32LE(1)})), kResultOk);

    // The bypass read fails: the Gain is in, the bypass flag stays.
    TestStream failing(DoubleLE(6.0));
    // Read 1 is the gain and read 2 the bypass word, so the stream fails after the gain has
    // arrived.
    failing.failRead = 2;
    EXPECT_EQ(Load(&failing), kResultFalse);
    EXPECT_EQ(GainDb(), 6.0);
    EXPECT_TRUE(Bypassed(inst));

    // The bypass read succeeds with nothing read: a zero word.
    EXPECT_EQ(Restore(DoubleLE(-6.0)), kResultOk);
    EXPECT_EQ(GainDb(), -6.0);
    EXPECT_FALSE(Bypassed(inst));
}

TEST_P(State, RefusedBlocksChangeNothing) {
    // Both values differ from those of a fresh instance, so a state that was reset or partly
    // applied would show in the saved bytes.
    ASSERT_EQ(Restore(Concat({DoubleLE(6.0), Int32LE(1)})), kResultOk);
    const Bytes before = Saved();
    // All three lengths are short of the eight bytes of the gain. With those eight present the
    // gain counts, even if the bypass word is missing.
    for (size_t n : {0, 1, 7}) {
        EXPECT_EQ(Restore(Bytes(n, 0x11)), kResultFalse) << n;
        EXPECT_EQ(Saved(), before) << n;
    }
    // A NaN compares false with both limits, so limiting by comparison alone could let it through.
    // The whole block is refused, and its bypass word 0 is not applied either.
    EXPECT_EQ(Restore(Concat({DoubleLE(kNaN), Int32LE(0)})), kResultFalse);
    EXPECT_EQ(Saved(), before);
    TestStream failing(Concat({DoubleLE(-3.0), Int32LE(0)}));
    failing.failRead = 1;
    EXPECT_EQ(Load(&failing), kResultFalse);
    EXPECT_EQ(Saved(), before);
}

TEST_P(State, ReadsOnlyTheTwelveBytesOfTheBlock) {
    // A host may keep data of its own behind the block, so the load has to stop at position 12 and
    // leave the eight 0xFF bytes unread.
    TestStream stream(Concat({DoubleLE(-1.5), Int32LE(0), Bytes(8, 0xFF)}));
    EXPECT_EQ(Load(&stream), kResultOk);
    EXPECT_EQ(stream.position, 12);
    EXPECT_EQ(stream.reads, 2);
    EXPECT_EQ(stream.seeks + stream.tells + stream.writes, 0);
    EXPECT_EQ(GainDb(), -1.5);
}

TEST_P(State, FailingWritesStopTheSave) {
    TestStream first;
    first.failWrite = 1;
    EXPECT_EQ(Save(&first), kResultFalse);
    // A count of 1 means that the bypass word is not attempted once the gain's write has failed.
    EXPECT_EQ(first.writes, 1);
    EXPECT_TRUE(first.bytes.empty());

    TestStream second;
    second.failWrite = 2;
    EXPECT_EQ(Save(&second), kResultFalse);
    // The gain's write had succeeded, so its eight bytes stay in the stream although the save
    // reports failure.
    EXPECT_EQ(second.bytes, DoubleLE(0.0));
}

TEST_P(State, NullStreamsAreInvalidArguments) {
    EXPECT_EQ(Save(nullptr), kInvalidArgument);
    EXPECT_EQ(Load(nullptr), kInvalidArgument);
}

TEST_P(State, SetUpKeepsARestoredBypass) {
    ASSERT_EQ(Restore(Concat({DoubleLE(0.0), Int32LE(1)})), kResultOk);
    ProcessSetup setup = testhost::MakeSetup(kSample64, 128);
    ASSERT_EQ(inst.processor->setupProcessing(setup), kResultOk);
    EXPECT_TRUE(Bypassed(inst));
}

INSTANTIATE_TEST_SUITE_P(BothSides, State, ::testing::Values(Side::kController, Side::kComponent),
                         [](const auto& info) {
                             // The returned text becomes the end of the test's name, as in
                             // BothSides/State.ExactBytes/Controller. gtest takes only letters,
                             // digits and underscores there.
                             return info.param == Side::kController ? "Controller" : "Component";
                         });

class StateSides : public InstanceTest {
protected:
    Bytes SavedBy(Side side) {
        TestStream stream;
        EXPECT_EQ(SaveThrough(inst, side, &stream), kResultOk);
        return stream.bytes;
    }
};

// Hosts save one side and restore it, or the other, and read the values back from the
// parameter queries.
TEST_F(StateSides, EitherSideRestoresWhatBothSidesThenSave) {
    // Each pair is the block restored and the block both sides then save. In the last one 20 dB is
    // limited to 12 and the word 256 becomes 1, so the two differ.
    const std::pair<Bytes, Bytes> cases[] = {
        {Concat({DoubleLE(-12.0), Int32LE(1)}), Concat({DoubleLE(-12.0), Int32LE(1)})},
        {Concat({DoubleLE(3.14159), Int32LE(0)}), Concat({DoubleLE(3.14159), Int32LE(0)})},
        {Concat({DoubleLE(20.0), Int32LE(256)}), Concat({DoubleLE(12.0), Int32LE(1)})},
    };
    for (Side side : {Side::kController, Side::kComponent}) {
        // The instance is not renewed between rounds. Neighbouring cases have different gains, so
        // a restore that did nothing would show.
        for (const auto& [stored, saved] : cases) {
            SCOPED_TRACE(side == Side::kController ? "controller" : "component");
            SCOPED_TRACE(testhost::GainOf(stored));
            TestStream stream(stored);
            ASSERT_EQ(LoadThrough(inst, side, &stream), kResultOk);
            EXPECT_EQ(SavedBy(Side::kController), saved);
            EXPECT_EQ(SavedBy(Side::kComponent), saved);
            EXPECT_EQ(GainNormalized(inst), (testhost::GainOf(saved) + 12.0) / 24.0);
            EXPECT_EQ(Bypassed(inst), testhost::BypassWordOf(saved) == 1);
        }
    }
}

TEST_F(StateSides, TheControllerTakesNoComponentState) {
    TestStream stream(Concat({DoubleLE(6.0), Int32LE(1)}));
    EXPECT_EQ(inst.controller->setComponentState(&stream), kNotImplemented);
    EXPECT_EQ(stream.reads + stream.writes + stream.seeks + stream.tells, 0);
    EXPECT_EQ(SavedBy(Side::kController), Bytes(12, 0));
}

using Handler = testhost::RecordingComponentHandler;

// A host that re-reads the values as soon as it is told to: on the calling thread, and on a
// second thread that has to take the plug-in mutex, as a host handing the work over would.
class RereadingHandler : public Handler {
public:
    // Keeps only a reference, so the instance has to outlive the handler and its reader thread.
    explicit RereadingHandler(const testhost::Instance& inst) : mInst(inst) {}
    // Destroying a std::thread that is still joinable ends the program, so the reader is joined
    // first.
    ~RereadingHandler() { JoinReader(); }

    std::vector<double> gainsSeen;
    bool readerGotIn = false;

    // Reads the gain on the calling thread, then waits up to ten seconds for a second thread to
    // save the component's state. The reader is not joined here: if the caller held the plug-in
    // mutex, the join would never return, while the timed wait leaves readerGotIn false and lets
    // the restore finish.
    tresult PLUGIN_API restartComponent(int32 flags) override {
        gainsSeen.push_back(GainNormalized(mInst));
        // Assigning to a joinable thread would end the program as well, so the reader of an
        // earlier restart is joined before a new one starts.
        JoinReader();
        std::promise<void> saved;
        std::future<void> done = saved.get_future();
        // A promise cannot be copied, so it is moved into the lambda, which is mutable because
        // set_value changes it.
        mReader = std::thread([this, saved = std::move(saved)]() mutable {
            TestStream stream;
            mInst.component->getState(&stream);
            saved.set_value();
        });
        // Sent under the plug-in mutex, the restart would keep the reader waiting.
        readerGotIn = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        return Handler::restartComponent(flags);
    }

    void JoinReader() {
        if (mReader.joinable())
            mReader.join();
    }

private:
    const testhost::Instance& mInst;
    std::thread mReader;
};

class StateRestart : public InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        inst.controller->setComponentHandler(&handler);
    }

    // Joins the reader only after the state call has returned and can no longer block it, so the
    // tests look at the handler with no thread running. A failRead of 0 lets the reads succeed.
    tresult Restore(Side side, Bytes bytes, int failRead = 0) {
        TestStream stream(std::move(bytes));
        stream.failRead = failRead;
        const tresult result = LoadThrough(inst, side, &stream);
        handler.JoinReader();
        return result;
    }

    // As a member of the derived fixture, the handler is destroyed before the inst it refers to.
    RereadingHandler handler{inst};
};

TEST_F(StateRestart, AControllerRestoreAsksTheHostOnceToRereadTheValues) {
    ASSERT_EQ(Restore(Side::kController, Concat({DoubleLE(6.0), Int32LE(1)})), kResultOk);
    // The event carries the flags as a double. One event and one gain of 0.75, which is (6 + 12) /
    // 24, show that the restart is sent once and that the new gain is in place by then.
    EXPECT_EQ(handler.events,
              (std::vector<Handler::Event>{
                  {Handler::kRestart, 0, static_cast<double>(kParamValuesChanged)}}));
    EXPECT_EQ(handler.gainsSeen, std::vector<double>{0.75});
    EXPECT_TRUE(handler.readerGotIn);
}

TEST_F(StateRestart, OtherRestoresSendNoRestart) {
    struct Case {
        const char* what;
        Side side;
        Bytes bytes;
        int failRead;
        tresult result;
    };
    const Bytes gain = DoubleLE(6.0);
    // In the last case the gain is taken over, as StreamWithoutBypassWord shows, but the call
    // fails and so no restart is sent.
    const Case cases[] = {
        {"component side", Side::kComponent, Concat({gain, Int32LE(1)}), 0, kResultOk},
        {"short stream", Side::kController, Bytes(gain.begin(), gain.end() - 1), 0, kResultFalse},
        {"NaN", Side::kController, Concat({DoubleLE(kNaN), Int32LE(0)}), 0, kResultFalse},
        {"bypass read fails", Side::kController, Concat({gain, Int32LE(1)}), 2, kResultFalse},
    };
    for (const Case& c : cases) {
        handler.Clear();
        EXPECT_EQ(Restore(c.side, c.bytes, c.failRead), c.result) << c.what;
        EXPECT_TRUE(handler.events.empty()) << c.what;
    }
}

TEST_F(StateRestart, NoRestartOnceTheHandlerIsGone) {
    inst.controller->setComponentHandler(nullptr);
    EXPECT_EQ(Restore(Side::kController, Concat({DoubleLE(6.0), Int32LE(0)})), kResultOk);
    EXPECT_EQ(GainNormalized(inst), 0.75);
    EXPECT_TRUE(handler.events.empty());
}

class StateGlide : public ::testing::TestWithParam<int32> {};

TEST_P(StateGlide, ARestoredGainGlidesFromWhereTheGainStands) {
    const int32 size = GetParam();
    testhost::ScopedInstance inst =
        testhost::CreateScopedProcessingInstance(TheModule(), size, 256);
    ASSERT_TRUE(inst);
    GainModel model;
    testhost::AudioBlock block(size, 256);
    // The model ticks once per frame, before the channels are compared, because both share one
    // gain. It keeps its state between calls, so each processed block has to go through run or the
    // model falls behind the plug-in. The channels get different input: frame 0 is 0.25 on the
    // first and -0.25 on the second.
    auto run = [&] {
        block.FillIn([](int ch, int i) { return 0.25 + 0.001 * i - 0.5 * ch; });
        inst.processor->process(block.Data());
        for (int i = 0; i < 256; ++i) {
            model.Tick();
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_EQ(block.Out(ch, i), GainModel::Sample(size, block.In(ch, i), model.current))
                    << "frame " << i << " channel " << ch;
        }
    };
    for (int b = 0; b < 4; ++b)
        run();

    TestStream stream(Concat({DoubleLE(12.0), Int32LE(0)}));
    ASSERT_EQ(inst.controller->setState(&stream), kResultOk);
    // Only the target moves; current keeps its value, as the plug-in's gain has to. A restore that
    // jumped to 12 dB would already differ in the first frame.
    model.target = GainModel::DbToAmp(12.0);
    const double before = model.current;
    for (int b = 0; b < 4; ++b)
        run();
    // After 4 * 256 = 1024 more frames the gain has risen but not arrived, so the samples compared
    // above lie within the glide.
    EXPECT_GT(model.current, before);
    EXPECT_LT(model.current, GainModel::DbToAmp(12.0));
}

INSTANTIATE_TEST_SUITE_P(BothSizes, StateGlide, ::testing::Values(kSample32, kSample64),
                         SizeCaseName);

} // namespace
} // namespace plugtest
