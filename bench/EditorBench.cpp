/*
 * Times redraws of the plug-in editor, with a plain copy of its back buffer as the yardstick. Each
 * benchmark builds its own Editor, whose constructor picks the images and draws everything before
 * timing starts. The knob benchmark sets the parameter, pushes it to the controls and redraws the
 * area reported dirty, while the last one times the dirty check alone.
 */
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/editor/EditorTestSupport.h"

using namespace editor_test;

namespace {

// Widened to size_t before multiplying. The copies read this many bytes in one run, so the rows
// must be contiguous.
constexpr size_t kBackBufferBytes = static_cast<size_t>(kEditorW) * kEditorH * 4;

bool HasRealImages() {
    struct stat st {};
    // One missing file is enough to fall back to the test images for the whole editor.
    for (const char* name : {"background.png", "knob-gain.png", "shadows.png"})
        if (stat((std::string(SORVEL_IMAGE_DIR) + "/" + name).c_str(), &st) != 0)
            return false;
    return true;
}

// The plug-in's editor, on its own images when they have been drawn, else on the test images.
struct Editor {
    Editor() : plug(std::make_unique<FakePlug>()) {
        // Static, so the pointer given to SetResourceLookup stays valid after this Editor is gone.
        static const FolderLookup real(SORVEL_IMAGE_DIR);
        if (HasRealImages())
            SetResourceLookup(&real);
        else
            InstallTestImages();
        gfx = BuildEditor(plug.get());
        // Drawing here keeps the first passes over the controls out of the timed loops.
        DrawAll();
        DrawAll();
    }
    void DrawAll() {
        IRECT all(0, 0, kEditorW, kEditorH);
        gfx->Draw(&all);
    }

    std::unique_ptr<FakePlug> plug;
    TestGraphics* gfx;
};

void BM_BackBufferCopy(benchmark::State& state) {
    Editor e;
    std::vector<uint8_t> dest(kBackBufferBytes);
    const uint8_t* src = e.gfx->GetBackBuffer()->getBits();
    for (auto _ : state) {
        std::memcpy(dest.data(), src, kBackBufferBytes);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBackBufferBytes));
}
BENCHMARK(BM_BackBufferCopy);

void BM_FullEditorDraw(benchmark::State& state) {
    Editor e;
    for (auto _ : state) {
        e.DrawAll();
        benchmark::ClobberMemory();
    }
    // Counts one back buffer per draw, which makes the throughput comparable with
    // BM_BackBufferCopy.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBackBufferBytes));
}
BENCHMARK(BM_FullEditorDraw);

// A new Gain value every tick, as while the knob is dragged or automated.
void BM_KnobChangeTickAndDraw(benchmark::State& state) {
    Editor e;
    IParam* gain = e.plug->GetParam(0);
    int step = 0;
    for (auto _ : state) {
        // Sweeps -12.0 to 12.0 in steps of 0.1: step 0 gives -12.0, step 120 gives 0.0, step 240
        // gives 12.0 and step 241 starts again, so consecutive ticks always differ.
        gain->Set(-12.0 + (step++ % 241) * 0.1);
        PushParamToEditor(e.plug.get(), 0);
        IRECT area;
        if (e.gfx->IsDirty(&area))
            e.gfx->Draw(&area);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_KnobChangeTickAndDraw);

// The full draw against the copy, each timed in turn within every iteration so that both see the
// same load on a shared machine; the figures above are the same operations timed alone.
using Clock = std::chrono::steady_clock;

double Nanoseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::nano>(to - from).count();
}

void BM_FullDrawPerCopy(benchmark::State& state) {
    Editor e;
    std::vector<uint8_t> dest(kBackBufferBytes);
    // Fetched once, so the buffer must stay at this address across the draws in the loop.
    const uint8_t* src = e.gfx->GetBackBuffer()->getBits();
    double copyNs = 0.0, drawNs = 0.0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        std::memcpy(dest.data(), src, kBackBufferBytes);
        benchmark::ClobberMemory();
        // Ends the copy's interval and starts the draw's, leaving no gap between them.
        const Clock::time_point t1 = Clock::now();
        e.DrawAll();
        benchmark::ClobberMemory();
        const Clock::time_point t2 = Clock::now();
        copyNs += Nanoseconds(t0, t1);
        drawNs += Nanoseconds(t1, t2);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["copy_ns"] = copyNs / n;
    state.counters["draw_ns"] = drawNs / n;
    // A ratio of totals, so the iteration count cancels out.
    state.counters["draw_per_copy"] = drawNs / copyNs;
}
BENCHMARK(BM_FullDrawPerCopy);

void BM_TickWithNothingDirty(benchmark::State& state) {
    Editor e;
    for (auto _ : state) {
        IRECT area;
        benchmark::DoNotOptimize(e.gfx->IsDirty(&area));
    }
}
BENCHMARK(BM_TickWithNothingDirty);

} // namespace

BENCHMARK_MAIN();
