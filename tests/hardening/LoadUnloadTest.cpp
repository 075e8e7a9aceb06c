#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "ProcessHelpers.h"
#include "StreamHelpers.h"
#include "TestHost.h"
#include "ViewDisplay.h"
#include "ViewRunLoop.h"
#include "ViewXvfb.h"
#include "pluginterfaces/gui/iplugview.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
namespace fs = std::filesystem;

constexpr int kCycles = 300;
constexpr int kInstancesPerCycle = 3;
// The first cycles are not counted: what the process keeps for good after its first loads (the
// C runtime's and the loader's own buffers) is not left behind by a cycle.
constexpr int kWarmUpCycles = 5;

bool IsLoaded(const std::string& modulePath) {
    void* handle = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

// The host's window system: a top-level window that every cycle's editors open in. Without
// Xvfb the cycles run without opening editors.
class HostWindow {
public:
    HostWindow() {
        if (!testhost::SharedXvfb(&why))
            return;
        mDisplay = std::make_unique<testhost::TestDisplay>();
        if (!mDisplay->Ok()) {
            why = "cannot connect to the X server";
            mDisplay.reset();
            return;
        }
        mParent = mDisplay->CreateParent(600, 400);
    }
    ~HostWindow() {
        if (mDisplay)
            mDisplay->DestroyWindow(mParent);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    bool Ok() const { return mDisplay != nullptr; }
    unsigned long Parent() const { return mParent; }
    std::string why;

private:
    std::unique_ptr<testhost::TestDisplay> mDisplay;
    unsigned long mParent = 0;
};

// What a host does with an instance in a session: set it up, open its editor and let it run a
// few timer ticks, run audio through it with automation, save its state, close the editor and
// let it go.
void UseInstance(const testhost::Instance& inst, int32 sampleSize, const HostWindow& window) {
    testhost::TestRunLoop loop;
    testhost::TestPlugFrame frame(&loop);
    IPtr<IPlugView> view;
    if (window.Ok()) {
        view = owned(inst.controller->createView(ViewType::kEditor));
        ASSERT_TRUE(view);
        ASSERT_EQ(view->setFrame(&frame), kResultOk);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(window.Parent())),
                                 kPlatformTypeX11EmbedWindowID),
                  kResultOk);
        loop.Run(2, 1);
    }

    testhost::AudioBlock block(sampleSize, 128);
    block.FillIn(0.5);
    block.changes.Add(testhost::kGainId, {0.25, 0.75});
    ASSERT_EQ(inst.processor->process(block.Data()), kResultOk);
    testhost::TestStream saved;
    ASSERT_EQ(inst.controller->getState(&saved), kResultOk);
    ASSERT_EQ(saved.bytes.size(), 12u);

    if (view) {
        loop.Run(2, 1);
        EXPECT_EQ(view->removed(), kResultOk);
        view->setFrame(nullptr);
        view = nullptr;
        EXPECT_EQ(loop.TimerCount(), 0u);
        EXPECT_EQ(loop.EventHandlerCount(), 0u);
    }
    inst.component->setActive(false);
    inst.component->terminate();
}

int32 SampleSizeOf(int instance) {
    return instance % 2 ? kSample32 : kSample64;
}

void RunCycle(const std::string& modulePath, const HostWindow& window) {
    testhost::Module module(modulePath);
    std::vector<testhost::Instance> instances;
    for (int i = 0; i < kInstancesPerCycle; ++i) {
        instances.push_back(testhost::CreateProcessingInstance(module, SampleSizeOf(i), 128));
        ASSERT_TRUE(instances.back());
    }
    for (size_t i = 0; i < instances.size(); ++i)
        UseInstance(instances[i], SampleSizeOf(static_cast<int>(i)), window);
}

// Load, create, use with the editor open, release, unload, hundreds of times in one process. Under
// LeakSanitizer a leak of any cycle is reported at exit; in the other builds the allocations still
// open after the cycles are counted. The module must really leave the process at each unload, so
// each load runs its static constructors and each unload its static destructors.
struct CycleCount {
    size_t allocations = 0;
    long outstanding = 0;
};

// Runs the cycles and counts what the ones after the warm-up leave allocated.
void RunCycles(const std::string& path, const HostWindow& window, int cycles, CycleCount* count) {
    for (int c = 0; c < cycles; ++c) {
        {
            testhost::AllocationScope scope;
            RunCycle(path, window);
            if (c >= kWarmUpCycles) {
                count->allocations += scope.Allocations();
                count->outstanding += scope.Outstanding();
            }
        }
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_FALSE(IsLoaded(path)) << "the module stayed loaded after cycle " << c;
    }
}

TEST(LoadUnload, HundredsOfCyclesLeaveNothingBehind) {
    const std::string path = testhost::ModulePath();
    ASSERT_FALSE(IsLoaded(path));
    const HostWindow window;
    if (!window.Ok())
        std::printf("cycles without editors: %s\n", window.why.c_str());
    CycleCount count;
    RunCycles(path, window, kCycles, &count);
    if (HasFatalFailure())
        return;
    if (testhost::AllocationCountingAvailable()) {
        EXPECT_GT(count.allocations, 0u);
        // Below zero when something allocated before the counted cycles is freed during them.
        EXPECT_LE(count.outstanding, 0) << "allocations left behind by the cycles";
    }
}

// The first caption drawn after a load makes fontconfig build its process-wide configuration
// (about 6000 allocations). In a host that does not use fontconfig itself, unloading the module
// must not unload fontconfig with that configuration still in it: the next load would build and
// leak another one at every cycle.
TEST(LoadUnload, EditorCyclesWithoutFontconfigInTheHostLeaveNothingBehind) {
    if (!testhost::AllocationCountingAvailable())
        GTEST_SKIP() << "no allocation counting under sanitizers";
    if (void* fc = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(fc);
        GTEST_SKIP() << "fontconfig is already loaded in this process";
    }
    const HostWindow window;
    if (!window.Ok())
        GTEST_SKIP() << window.why;
    CycleCount count;
    RunCycles(testhost::ModulePath(), window, kWarmUpCycles + 10, &count);
    EXPECT_LE(count.outstanding, 0) << "allocations left behind by ten cycles";
}

// A copy of the built bundle in a folder of its own, removed at the end.
class BundleCopy {
public:
    explicit BundleCopy(const std::string& tag) {
        std::string pattern = (fs::temp_directory_path() / ("sorvel-" + tag + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        mDir = pattern;
        fs::copy(testhost::BundlePath(), mDir / "Sorvel.vst3", fs::copy_options::recursive);
    }
    ~BundleCopy() {
        std::error_code ec;
        fs::remove_all(mDir, ec);
    }
    std::string ModulePath() const {
        return (mDir / "Sorvel.vst3" / "Contents" / "x86_64-linux" / "Sorvel.so").string();
    }

private:
    fs::path mDir;
};

std::vector<uint8_t> SavedState(const testhost::Instance& inst) {
    testhost::TestStream stream;
    EXPECT_EQ(inst.controller->getState(&stream), kResultOk);
    return stream.bytes;
}

// Hosts load a plug-in found twice (two install folders) as two modules. Each copy must keep
// its own factory, instances and values: nothing binds across the two.
TEST(LoadUnload, TwoCopiesUnderDifferentPathsShareNoState) {
    BundleCopy copyA("a"), copyB("b");
    auto moduleA = std::make_unique<testhost::Module>(copyA.ModulePath());
    auto moduleB = std::make_unique<testhost::Module>(copyB.ModulePath());

    EXPECT_NE(moduleA->Handle(), moduleB->Handle());
    EXPECT_NE(moduleA->Factory(), moduleB->Factory());
    EXPECT_NE(moduleA->Symbol("GetPluginFactory"), moduleB->Symbol("GetPluginFactory"));
    EXPECT_EQ(std::memcmp(moduleA->ClassId(), moduleB->ClassId(), sizeof(TUID)), 0);

    testhost::Instance a = testhost::CreateInitializedInstance(*moduleA);
    testhost::ScopedInstance b(testhost::CreateInitializedInstance(*moduleB));
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    const std::vector<uint8_t> fresh = SavedState(b);

    ASSERT_EQ(a.controller->setParamNormalized(testhost::kGainId, 0.9), kResultOk);
    EXPECT_DOUBLE_EQ(a.controller->getParamNormalized(testhost::kGainId), 0.9);
    EXPECT_DOUBLE_EQ(b.controller->getParamNormalized(testhost::kGainId), 0.5);
    EXPECT_EQ(SavedState(b), fresh);

    testhost::TestStream restored(
        testhost::Concat({testhost::DoubleLE(-7.5), testhost::Int32LE(1)}));
    ASSERT_EQ(b.controller->setState(&restored), kResultOk);
    EXPECT_DOUBLE_EQ(a.controller->getParamNormalized(testhost::kGainId), 0.9);
    EXPECT_NE(SavedState(a), fresh);

    // Unloading one copy leaves the other working.
    a.component->terminate();
    a = {};
    moduleA.reset();
    EXPECT_FALSE(IsLoaded(copyA.ModulePath()));
    EXPECT_EQ(SavedState(b), testhost::Concat({testhost::DoubleLE(-7.5), testhost::Int32LE(1)}));
    testhost::ScopedInstance b2(testhost::CreateInitializedInstance(*moduleB));
    ASSERT_TRUE(b2);
    EXPECT_EQ(SavedState(b2), fresh);
}

} // namespace
