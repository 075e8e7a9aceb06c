/*
 * Runs one plug-in instance on several threads at once and checks that values stay whole and that
 * calls return. A Rig owns the instance and installs the image lookup and a gesture-counting
 * handler. Two tests put it beside an AudioThread, which processes blocks without pause while the
 * main thread cycles through host or editor calls. The third uses an AudioThreadProbe instead: its
 * handler and streams run one block inside each host call and wait for it. A Watchdog ends the
 * program if a test stalls, and each test runs for both sample sizes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ProcessHelpers.h"
#include "RecordingComponentHandler.h"
#include "StreamHelpers.h"
#include "TestHost.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ResourceLookup.h"
#include "plugin/Sorvel.h"

// The host's audio thread processes automated blocks while its main thread, at the same time,
// saves and restores the state, sets parameters from the controller side, edits through the
// editor's mouse dispatch, and runs the editor's timer ticks and drawing passes. Under
// ThreadSanitizer any unsynchronised access is a report; in every build the values read back
// must be values that were written, and the threads must finish.
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using testhost::BypassWordOf;
using testhost::GainOf;
using Rec = testhost::RecordingComponentHandler;

// The same size goes into the processing setup and into each block, so the blocks match what the
// plug-in was prepared for.
constexpr int kBlockFrames = 64;
// Each test runs at least this many main-thread rounds, and on until the audio thread has
// processed at least this many blocks alongside them.
constexpr int kRounds = 3000;
// Counts blocks processed after the main loop's starting point, so a fast main thread cannot
// finish its rounds with hardly any audio beside them.
constexpr int kMinBlocks = 200;
constexpr auto kDeadline = std::chrono::seconds(120);

// Every plain Gain value that any writer in these tests uses, each exact in binary, so that a
// torn or mixed value cannot pass for one of them.
constexpr double kAutomation[] = {0.0, 0.25, 0.5, 0.75, 1.0};        // -12, -6, 0, 6, 12 dB
constexpr double kControllerValues[] = {0.125, 0.375, 0.625, 0.875}; // -9, -3, 3, 9 dB
constexpr double kStateGains[] = {-10.5, -1.25, 4.75, 11.5};
// 5 and -1 are restored on purpose: the tests accept only 0 or 1 when the word is read back, so
// other values must have been normalised by then.
constexpr int32_t kStateWords[] = {0, 1, 5, -1};

// The editor's images from the source tree, for a plug-in class that lives in the test program
// rather than in a bundle.
class SourceImages : public IResourceLookup {
public:
    // Reports a missing file, or an empty bundle id, as an empty string. Otherwise the path is the
    // image folder plus name and type; the id itself does not influence which file is chosen.
    std::string FindResourcePath(const std::string& bundleId, const std::string& baseName,
                                 const std::string& type) const override {
        const std::string path = std::string(SORVEL_IMAGE_DIR) + "/" + baseName + "." + type;
        struct stat st {};
        return !bundleId.empty() && stat(path.c_str(), &st) == 0 ? path : std::string();
    }
};

class GestureCounter : public IComponentHandler {
public:
    // Atomic, so that counting stays well defined whichever thread the plug-in calls from.
    std::atomic<int> begins{0}, performs{0}, ends{0};

    tresult PLUGIN_API beginEdit(ParamID) override {
        ++begins;
        return kResultOk;
    }
    tresult PLUGIN_API performEdit(ParamID, ParamValue) override {
        ++performs;
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID) override {
        ++ends;
        return kResultOk;
    }
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        return testhost::AnswerOnly<IComponentHandler>(this, iid, obj);
    }
    // The counts are constant because the object is a member of Rig and lives exactly as long;
    // release() must not delete it.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// A deadlock shows as this report instead of a test that hangs until CTest kills it.
class Watchdog {
public:
    explicit Watchdog(const char* what) : mWhat(what), mThread([this] { Watch(); }) {}
    // The flag is set under the mutex, so Watch() cannot miss it between testing the flag and
    // going to sleep. The lock has to be given up before join(), because Watch() needs it to
    // return from its wait.
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mDone = true;
        }
        mWake.notify_all();
        mThread.join();
    }

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(mMutex);
        // With a predicate, wait_for returns the predicate's last value, so this branch is taken
        // only if mDone is still false when the time is up. An early wake-up without the flag goes
        // back to waiting.
        if (!mWake.wait_for(lock, kDeadline, [this] { return mDone; })) {
            std::fprintf(stderr, "%s did not finish within %lld s: deadlock\n", mWhat,
                         static_cast<long long>(kDeadline.count()));
            // Aborting ends the process at once; an orderly exit would have to join threads that
            // are stuck.
            std::abort();
        }
    }

    const char* mWhat;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mDone = false;
    // Declared last because members are initialised in this order: the thread starts using the
    // mutex, the condition variable and the flag straight away.
    std::thread mThread;
};

// One instance of the plug-in class, set up and active.
class Rig {
public:
    // The lookup is installed before the plug-in is constructed and removed after its release, so
    // it is in place for the plug-in's whole life. The images object is static and outlives each
    // Rig. The result is checked with EXPECT because gtest's ASSERT macros return from the
    // function, which a constructor does not allow.
    explicit Rig(int32 sampleSize) {
        static const SourceImages images;
        SetResourceLookup(&images);
        mPlug = new Sorvel();
        mPlug->initialize(testhost::HostContext());
        mPlug->setComponentHandler(&gestures);
        EXPECT_EQ(testhost::StartProcessing(*mPlug, *mPlug, sampleSize, kBlockFrames), kResultOk);
    }
    ~Rig() {
        mPlug->setActive(false);
        mPlug->terminate();
        mPlug->release();
        SetResourceLookup(nullptr);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    Sorvel& Plug() { return *mPlug; }
    // Getting and setting state exists on both the component and the controller interface; this
    // pointer selects the controller's. The last test also goes through IComponent.
    IEditController* Controller() { return static_cast<IEditController*>(mPlug); }

    std::vector<uint8_t> Save() {
        testhost::TestStream stream;
        EXPECT_EQ(Controller()->getState(&stream), kResultOk);
        return stream.bytes;
    }
    // The state is read as Gain first and the word second, so the first test passes failRead = 2
    // to lose the word alone.
    tresult Restore(const std::vector<uint8_t>& bytes, int failRead = 0) {
        testhost::TestStream stream(bytes);
        stream.failRead = failRead;
        return Controller()->setState(&stream);
    }

    GestureCounter gestures;

private:
    Sorvel* mPlug = nullptr;
};

// Builds the 12-byte state: 8 bytes of plain Gain in dB, then 4 bytes of bypass word, both
// little-endian.
std::vector<uint8_t> StateBlock(double gain, int32_t word) {
    return testhost::Concat({testhost::DoubleLE(gain), testhost::Int32LE(word)});
}

// The audio thread: blocks with Gain automation and, now and then, Bypass points, until told
// to stop. Output must stay finite and within +12 dB of the input.
class AudioThread {
public:
    // Returns after two blocks are done, so the caller's rounds start with processing truly under
    // way and Gain already written by automation.
    AudioThread(Sorvel& plug, int32 sampleSize) : mPlug(plug), mSampleSize(sampleSize) {
        mThread = std::thread([this] { Run(); });
        while (blocks.load() < 2)
            std::this_thread::yield();
    }
    // Tests declare this object after the Rig, so it is destroyed first and the thread has ended
    // before the plug-in is shut down, even when an ASSERT leaves the test early.
    ~AudioThread() { Stop(); }

    // May be called twice: a test stops the thread to read final results, and the destructor calls
    // this again. joinable() is false after the first join.
    void Stop() {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
    }

    std::atomic<int> blocks{0};
    std::atomic<bool> badOutput{false};

private:
    void Run() {
        testhost::AudioBlock block(mSampleSize, kBlockFrames);
        block.FillIn([](int ch, int i) { return ch ? -0.5 : 0.25 + (i % 8) / 32.0; });
        for (int b = 0; !mStop.load(); ++b) {
            block.changes.Clear();
            // Two different values per block keep Gain moving: block 0 goes to 0.0 and 0.5, block
            // 4 to 1.0 and 0.25. Bypass gets a point every 16 blocks, off at block 0, on at 16,
            // off at 32.
            block.changes.Add(testhost::kGainId, {kAutomation[b % 5], kAutomation[(b + 2) % 5]});
            if (b % 16 == 0)
                block.changes.Add(testhost::kBypassId, {(b / 16) % 2 ? 1.0 : 0.0});
            if (mPlug.process(block.Data()) != kResultOk)
                badOutput = true;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < kBlockFrames; ++i) {
                    const double out = block.Out(ch, i);
                    // +12 dB is a factor of about 3.98, so 4.0 leaves a little room for rounding.
                    // An input of 0.5 may reach 2.0 at most. The finite test stands apart because
                    // a NaN would pass the comparison.
                    if (!std::isfinite(out) || std::fabs(out) > 4.0 * std::fabs(block.In(ch, i)))
                        badOutput = true;
                }
            ++blocks;
        }
    }

    Sorvel& mPlug;
    int32 mSampleSize;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

class Concurrency : public ::testing::TestWithParam<int32> {};

TEST_P(Concurrency, StateAndControllerCallsDuringAutomatedProcessing) {
    Watchdog watchdog("state and controller calls during processing");
    Rig rig(GetParam());
    IEditController* controller = rig.Controller();

    // Collects all Gain values a reader may see, in dB. Normalised values from automation and the
    // controller convert as -12 + 24 * v, so 0.25 is -6; the state gains are in dB already.
    std::vector<double> plains;
    for (double v : kAutomation)
        plains.push_back(-12.0 + 24.0 * v);
    for (double v : kControllerValues)
        plains.push_back(-12.0 + 24.0 * v);
    for (double g : kStateGains)
        plains.push_back(g);
    // Converted by the controller itself, so that getParamNormalized can be compared exactly,
    // without a tolerance.
    std::vector<double> normalized;
    for (double p : plains)
        normalized.push_back(controller->plainParamToNormalized(testhost::kGainId, p));
    auto known = [](const std::vector<double>& set, double v) {
        return std::find(set.begin(), set.end(), v) != set.end();
    };

    AudioThread audio(rig.Plug(), GetParam());
    const int blocksBefore = audio.blocks.load();
    int unknownStates = 0, unknownValues = 0, failedRestores = 0;
    // Goes on until both conditions are met: the fixed number of rounds and the minimum of blocks.
    for (int i = 0; i < kRounds || audio.blocks.load() - blocksBefore < kMinBlocks; ++i) {
        // i % 4 picks the action and i / 4 counts complete cycles. The cycle count selects the
        // value, so each action steps through all four of its values instead of repeating one.
        switch (i % 4) {
        case 0: {
            const size_t k = static_cast<size_t>(i / 4) % 4;
            // Every fifth restore loses its bypass word: the Gain still lands.
            const bool failWord = (i / 4) % 5 == 4;
            const tresult r =
                rig.Restore(StateBlock(kStateGains[k], kStateWords[k]), failWord ? 2 : 0);
            if (r != (failWord ? kResultFalse : kResultOk))
                ++failedRestores;
            break;
        }
        case 1: {
            const std::vector<uint8_t> saved = rig.Save();
            // A mix of two writers' bytes would give a Gain outside the list. Which of the known
            // values appears depends on timing and is left open.
            if (saved.size() != 12 || !known(plains, GainOf(saved)) ||
                (BypassWordOf(saved) != 0 && BypassWordOf(saved) != 1))
                ++unknownStates;
            break;
        }
        case 2:
            controller->setParamNormalized(testhost::kGainId,
                                           kControllerValues[static_cast<size_t>(i / 4) % 4]);
            break;
        case 3: {
            const double g = controller->getParamNormalized(testhost::kGainId);
            const double b = controller->getParamNormalized(testhost::kBypassId);
            if (!known(normalized, g) || (b != 0.0 && b != 1.0))
                ++unknownValues;
            break;
        }
        }
    }
    // Read before Stop(), so blocks finished while the thread is being stopped are not counted.
    const int blocksDuring = audio.blocks.load() - blocksBefore;
    audio.Stop();

    EXPECT_EQ(unknownStates, 0) << "saved states that no writer wrote";
    EXPECT_EQ(unknownValues, 0) << "parameter values that no writer wrote";
    EXPECT_EQ(failedRestores, 0);
    EXPECT_FALSE(audio.badOutput);
    EXPECT_GE(blocksDuring, kMinBlocks);

    // Quiet again, a restore reads back exactly.
    const std::vector<uint8_t> last = StateBlock(kStateGains[2], 1);
    // With the audio thread joined, no automation can land between the restore and the save, so
    // the 12 bytes must match exactly: Gain 4.75 and word 1.
    ASSERT_EQ(rig.Restore(last), kResultOk);
    EXPECT_EQ(rig.Save(), last);
}

TEST_P(Concurrency, EditorEditsTicksAndDrawsDuringAutomatedProcessing) {
    Watchdog watchdog("editor edits, ticks and draws during processing");
    Rig rig(GetParam());
    IGraphics* gui = rig.Plug().GetGUI();
    ASSERT_NE(gui, nullptr);
    ASSERT_EQ(gui->NControls(), 4);
    IControl* knob = gui->GetControl(1);
    const IRECT knobRect = knob->GetTargetRECT();
    // Clicks are aimed at the middle of this rectangle, so an empty one would make the mouse
    // rounds below meaningless.
    ASSERT_FALSE(knobRect.Empty()) << "the editor's images were not found";
    const int x = (knobRect.L + knobRect.R) / 2, y = (knobRect.T + knobRect.B) / 2;
    IRECT whole(0, 0, gui->Width(), gui->Height());

    AudioThread audio(rig.Plug(), GetParam());
    const int blocksBefore = audio.blocks.load();
    int badStates = 0;
    IMouseModifiers left(true), right(false, true), shift(true, false, true);
    for (int i = 0; i < kRounds || audio.blocks.load() - blocksBefore < kMinBlocks; ++i) {
        switch (i % 6) {
        case 0:
            gui->OnMouseDown(x, y, &left);
            // Four drags move 3 pixels further each time, to 12 in all, and the direction flips
            // with each cycle of six rounds so the knob does not just rest at one end. The last
            // drag uses the shift modifiers.
            for (int step = 1; step <= 4; ++step)
                gui->OnMouseDrag(x, y - step * ((i / 6) % 2 ? 3 : -3), step == 4 ? &shift : &left);
            gui->OnMouseUp(x, y, &left);
            break;
        case 1:
            gui->OnMouseWheel(x, y, &left, (i / 6) % 2 ? 1 : -1);
            gui->OnMouseDoubleClick(x, y, &left);
            // The release comes with the right button after a left double click; the gesture
            // counts compared at the end must still balance.
            gui->OnMouseUp(x, y, &right);
            break;
        case 2:
        case 4: {
            IRECT area;
            // Stands in for a timer tick: draw the reported area if something is dirty. Case 3
            // draws the whole editor regardless of that.
            if (gui->IsDirty(&area))
                gui->Draw(&area);
            break;
        }
        case 3:
            gui->Draw(&whole);
            break;
        case 5: {
            const std::vector<uint8_t> saved = rig.Save();
            const double g = GainOf(saved);
            // Mouse edits can produce any Gain, so the range is checked here instead of a list.
            // Written as a negation, the test also counts a NaN as bad.
            if (saved.size() != 12 || !(g >= -12.0 && g <= 12.0) ||
                (BypassWordOf(saved) != 0 && BypassWordOf(saved) != 1))
                ++badStates;
            const size_t k = static_cast<size_t>(i / 6) % 4;
            rig.Restore(StateBlock(kStateGains[k], kStateWords[k]));
            break;
        }
        }
    }
    const int blocksDuring = audio.blocks.load() - blocksBefore;
    audio.Stop();

    EXPECT_EQ(badStates, 0);
    EXPECT_FALSE(audio.badOutput);
    EXPECT_GE(blocksDuring, kMinBlocks);
    EXPECT_GT(rig.gestures.begins.load(), 0);
    // A right press opens the host's menu without a gesture, and its release ends none.
    EXPECT_EQ(rig.gestures.ends.load(), rig.gestures.begins.load());
    // -1 means no control holds the mouse, so each press above was matched by a release that let
    // go.
    EXPECT_EQ(gui->GetMouseCapture(), -1);

    // Whatever landed last, from either thread, is what the knob holds, and two passes draw it.
    const double param = rig.Plug().GetParam(Sorvel::kGain)->GetNormalizedValue();
    EXPECT_NEAR(knob->GetValue(), param, 1e-12);
    for (int pass = 0; pass < 2; ++pass) {
        IRECT area;
        if (gui->IsDirty(&area))
            gui->Draw(&area);
    }
    IRECT area;
    EXPECT_FALSE(gui->IsDirty(&area)) << "a control is still dirty after two drawing passes";
}

// A host that waits for its audio thread inside one of its own calls: it records automation or
// reads a project under its engine lock while that thread sits in process(). Each call runs one
// block on another thread and waits for it, bounded, so a plug-in that calls the host with its
// mutex held fails here instead of hanging.
class AudioThreadProbe {
public:
    AudioThreadProbe(IAudioProcessor& processor, int32 sampleSize)
        : mProcessor(processor), mSampleSize(sampleSize) {}
    // A block that missed its two seconds may still finish once the host call returns and the
    // plug-in lets go of its mutex. Joining is therefore left until here. Tests declare the probe
    // after the Rig, so the threads end before the plug-in does.
    ~AudioThreadProbe() {
        for (auto& t : mThreads)
            t.join();
    }
    AudioThreadProbe(const AudioThreadProbe&) = delete;
    AudioThreadProbe& operator=(const AudioThreadProbe&) = delete;

    void RunBlockAndWait() {
        // The block is kept in mBlocks, not on the stack, because a late thread may use it after
        // this function has returned.
        mBlocks.push_back(std::make_unique<testhost::AudioBlock>(mSampleSize, kBlockFrames));
        testhost::AudioBlock* block = mBlocks.back().get();
        block->FillIn(0.5);
        std::promise<void> done;
        // The future must be taken before the promise moves into the lambda. The lambda is mutable
        // because set_value() changes the promise it holds.
        std::future<void> finished = done.get_future();
        mThreads.emplace_back([this, block, done = std::move(done)]() mutable {
            mProcessor.process(block->Data());
            done.set_value();
        });
        ++calls;
        if (finished.wait_for(std::chrono::seconds(2)) != std::future_status::ready)
            ++expired;
    }

    // Plain ints suffice while host calls arrive on one thread; the block's own thread touches
    // neither counter.
    int calls = 0;
    int expired = 0;

private:
    IAudioProcessor& mProcessor;
    int32 mSampleSize;
    std::vector<std::unique_ptr<testhost::AudioBlock>> mBlocks;
    std::vector<std::thread> mThreads;
};

// Runs the block before recording the call, so the wait happens while the plug-in is still inside
// its call to the host. A mutex held across that call and needed by process() makes the wait
// expire.
class WaitingHandler : public testhost::RecordingComponentHandler {
public:
    explicit WaitingHandler(AudioThreadProbe& probe) : mProbe(probe) {}
    tresult PLUGIN_API beginEdit(ParamID id) override {
        mProbe.RunBlockAndWait();
        return RecordingComponentHandler::beginEdit(id);
    }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue v) override {
        mProbe.RunBlockAndWait();
        return RecordingComponentHandler::performEdit(id, v);
    }
    tresult PLUGIN_API endEdit(ParamID id) override {
        mProbe.RunBlockAndWait();
        return RecordingComponentHandler::endEdit(id);
    }
    tresult PLUGIN_API restartComponent(int32 flags) override {
        mProbe.RunBlockAndWait();
        return RecordingComponentHandler::restartComponent(flags);
    }

private:
    AudioThreadProbe& mProbe;
};

// Applies the same wait to each stream operation, so saving and restoring are probed at every
// read, write, seek or tell, not just once per state call.
class WaitingStream : public testhost::TestStream {
public:
    WaitingStream(AudioThreadProbe& probe, std::vector<uint8_t> contents = {})
        : TestStream(std::move(contents)), mProbe(probe) {}
    tresult PLUGIN_API read(void* buffer, int32 n, int32* nRead) override {
        mProbe.RunBlockAndWait();
        return TestStream::read(buffer, n, nRead);
    }
    tresult PLUGIN_API write(void* buffer, int32 n, int32* nWritten) override {
        mProbe.RunBlockAndWait();
        return TestStream::write(buffer, n, nWritten);
    }
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override {
        mProbe.RunBlockAndWait();
        return TestStream::seek(pos, mode, result);
    }
    tresult PLUGIN_API tell(int64* pos) override {
        mProbe.RunBlockAndWait();
        return TestStream::tell(pos);
    }

private:
    AudioThreadProbe& mProbe;
};

TEST_P(Concurrency, HostCallsThatWaitForTheAudioThreadFinish) {
    Watchdog watchdog("host calls that wait for the audio thread");
    Rig rig(GetParam());
    Sorvel& plug = rig.Plug();
    AudioThreadProbe probe(plug, GetParam());
    WaitingHandler handler(probe);
    // Replaces the counting handler that Rig installed, so the gestures below reach the waiting
    // one.
    plug.setComponentHandler(&handler);
    IGraphics* gui = plug.GetGUI();
    const IRECT knob = gui->GetControl(1)->GetTargetRECT();
    ASSERT_FALSE(knob.Empty()) << "the editor's images were not found";
    const int x = (knob.L + knob.R) / 2, y = (knob.T + knob.B) / 2;

    IMouseModifiers left(true);
    gui->OnMouseDown(x, y, &left);
    // Ten pixels of travel must change the value, which is what brings about the performEdit
    // expected below.
    gui->OnMouseDrag(x, y - 10, &left);
    gui->OnMouseUp(x, y - 10, &left);

    IComponent* component = &plug;
    // State is saved and restored through both interfaces, since each is a separate way for a host
    // to enter the plug-in.
    WaitingStream saved(probe), savedByComponent(probe);
    ASSERT_EQ(rig.Controller()->getState(&saved), kResultOk);
    ASSERT_EQ(component->getState(&savedByComponent), kResultOk);
    ASSERT_EQ(saved.bytes.size(), 12u);
    WaitingStream restored(probe, saved.bytes), restoredByComponent(probe, saved.bytes);
    ASSERT_EQ(rig.Controller()->setState(&restored), kResultOk);
    ASSERT_EQ(component->setState(&restoredByComponent), kResultOk);

    EXPECT_EQ(handler.Count(Rec::kBegin), 1);
    EXPECT_GE(handler.Count(Rec::kPerform), 1);
    EXPECT_EQ(handler.Count(Rec::kEnd), 1);
    // Two restores take place, yet exactly one restartComponent call is expected over the whole
    // test.
    EXPECT_EQ(handler.Count(Rec::kRestart), 1);
    EXPECT_EQ(probe.expired, 0) << "of " << probe.calls << " host calls";
    // The handler is a local declared after the Rig and is destroyed before it, so the plug-in
    // must drop its pointer before its own shutdown runs.
    plug.setComponentHandler(nullptr);
}

// The parameter reaches both the processing setup and the audio blocks, so the two agree on the
// sample type within a test.
INSTANTIATE_TEST_SUITE_P(BothSizes, Concurrency, ::testing::Values(kSample32, kSample64),
                         [](const ::testing::TestParamInfo<int32>& info) {
                             return info.param == kSample32 ? "Sample32" : "Sample64";
                         });

} // namespace
