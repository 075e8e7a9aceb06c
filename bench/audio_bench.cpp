// Block processing through the built bundle's IAudioProcessor::process, each figure beside the
// baseline it is judged against, measured in the same run; the ratios are printed at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ProcessHelpers.h"
#include "TestHost.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using testhost::AudioBlock;

constexpr int kMaxBlock = 4096;

const testhost::Module& TheModule() {
    static testhost::Module module;
    return module;
}

// An instance set up for one sample size, with its smoother settled at 0 dB: 40000 frames take
// it to the value where a step no longer changes it.
struct Rig {
    testhost::ScopedInstance inst;
    explicit Rig(int32 size)
        : inst(testhost::CreateScopedProcessingInstance(TheModule(), size, kMaxBlock)) {
        testhost::RunConstant(inst, size, 40000, kMaxBlock);
    }
};

Rig& RigFor(int32 size) {
    static Rig rig32(kSample32), rig64(kSample64);
    return size == kSample64 ? rig64 : rig32;
}

void FillSignal(AudioBlock& block) {
    block.FillIn([](int ch, int i) { return 0.25 * ((i * 37 + ch * 11) % 101) / 101.0 - 0.1; });
}

// One block of no frames carrying a single point.
void SendPoint(Rig& rig, int32 size, ParamID id, double value) {
    AudioBlock point(size, 0);
    point.changes.Add(id, {value});
    rig.inst.processor->process(point.Data());
}

// The same block of the signal, over and over, with no parameter changes.
void ProcessAtRest(benchmark::State& state, int32 size) {
    const int n = static_cast<int>(state.range(0));
    Rig& rig = RigFor(size);
    AudioBlock block(size, n);
    FillSignal(block);
    ProcessData& data = block.Data();
    for (auto _ : state) {
        rig.inst.processor->process(data);
        benchmark::ClobberMemory();
    }
}

void BM_Process64AtRest(benchmark::State& state) {
    ProcessAtRest(state, kSample64);
}
void BM_Process32AtRest(benchmark::State& state) {
    ProcessAtRest(state, kSample32);
}

// A Gain point in every block, alternating between the ends of the range: the smoother never
// settles.
void ProcessGliding(benchmark::State& state, int32 size) {
    const int n = static_cast<int>(state.range(0));
    Rig& rig = RigFor(size);
    AudioBlock up(size, n), down(size, n);
    FillSignal(up);
    FillSignal(down);
    up.changes.Add(testhost::kGainId, {1.0});
    down.changes.Add(testhost::kGainId, {0.0});
    ProcessData* blocks[2] = {&up.Data(), &down.Data()};
    int k = 0;
    for (auto _ : state) {
        rig.inst.processor->process(*blocks[k]);
        k ^= 1;
        benchmark::ClobberMemory();
    }
    SendPoint(rig, size, testhost::kGainId, 0.5);
    testhost::RunConstant(rig.inst, size, 40000, kMaxBlock);
}

void BM_Process64Gliding(benchmark::State& state) {
    ProcessGliding(state, kSample64);
}
void BM_Process32Gliding(benchmark::State& state) {
    ProcessGliding(state, kSample32);
}

void Bypass(benchmark::State& state, int32 size) {
    Rig& rig = RigFor(size);
    SendPoint(rig, size, testhost::kBypassId, 1.0);
    ProcessAtRest(state, size);
    SendPoint(rig, size, testhost::kBypassId, 0.0);
}

void BM_Bypass64(benchmark::State& state) {
    Bypass(state, kSample64);
}
void BM_Bypass32(benchmark::State& state) {
    Bypass(state, kSample32);
}

// Baseline: the input channels copied to the output channels.
void BM_Memcpy64(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    std::vector<double> in0(n, 0.1), in1(n, 0.2), out0(n), out1(n);
    for (auto _ : state) {
        std::memcpy(out0.data(), in0.data(), n * sizeof(double));
        std::memcpy(out1.data(), in1.data(), n * sizeof(double));
        benchmark::ClobberMemory();
    }
}

// Baseline: the smoother's step and the two multiplications, nothing else. Each step waits for
// the one before, so this loop's latency bounds any exact implementation.
void BM_SmootherLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<double> in0(static_cast<size_t>(n), 0.1), in1(static_cast<size_t>(n), 0.2);
    std::vector<double> out0(static_cast<size_t>(n)), out1(static_cast<size_t>(n));
    const double c = 0.999;
    double current = 0.5;
    double targets[2] = {3.981071705534863, 0.2511886431509649};
    int k = 0;
    for (auto _ : state) {
        const double target = targets[k];
        k ^= 1;
        const double* a = in0.data();
        const double* b = in1.data();
        double* x = out0.data();
        double* y = out1.data();
        // A local the stores cannot alias, so it stays in a register.
        double g = current;
        for (int i = 0; i < n; ++i) {
            const double p1 = g * c;
            const double d = 1.0 - c;
            const double p2 = d * target;
            g = p2 + p1;
            x[i] = a[i] * g;
            y[i] = b[i] * g;
        }
        current = g;
        benchmark::DoNotOptimize(current);
        benchmark::ClobberMemory();
    }
}

#define SORVEL_SIZES Arg(64)->Arg(512)->Arg(4096)
BENCHMARK(BM_Memcpy64)->SORVEL_SIZES;
BENCHMARK(BM_Process64AtRest)->SORVEL_SIZES;
BENCHMARK(BM_Process32AtRest)->SORVEL_SIZES;
BENCHMARK(BM_SmootherLoop)->SORVEL_SIZES;
BENCHMARK(BM_Process64Gliding)->SORVEL_SIZES;
BENCHMARK(BM_Process32Gliding)->SORVEL_SIZES;
BENCHMARK(BM_Bypass64)->SORVEL_SIZES;
BENCHMARK(BM_Bypass32)->SORVEL_SIZES;

// Keeps the median time of each benchmark over its repetitions (run with
// --benchmark_repetitions=N), or the median aggregate when only aggregates are reported.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median")
                    aggregate[r.run_name.str()] = r.GetAdjustedRealTime();
                continue;
            }
            times[r.benchmark_name()].push_back(r.GetAdjustedRealTime());
        }
    }
    bool Time(const std::string& name, double* t) const {
        if (auto it = times.find(name); it != times.end()) {
            std::vector<double> v = it->second;
            std::sort(v.begin(), v.end());
            *t = v[v.size() / 2];
            return true;
        }
        if (auto it = aggregate.find(name); it != aggregate.end()) {
            *t = it->second;
            return true;
        }
        return false;
    }

private:
    std::map<std::string, std::vector<double>> times;
    std::map<std::string, double> aggregate;
};

// A limit of 0 marks a figure shown for information only.
struct Ratio {
    const char* what;
    std::string measured, baseline;
    double limit;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const Ratio ratios[] = {
        {"64-bit at rest / memcpy, 64", "BM_Process64AtRest/64", "BM_Memcpy64/64", 6.0},
        {"64-bit at rest / memcpy, 512", "BM_Process64AtRest/512", "BM_Memcpy64/512", 3.0},
        {"64-bit at rest / memcpy, 4096", "BM_Process64AtRest/4096", "BM_Memcpy64/4096", 2.5},
        {"64-bit gliding / step loop, 64", "BM_Process64Gliding/64", "BM_SmootherLoop/64", 1.25},
        {"64-bit gliding / step loop, 512", "BM_Process64Gliding/512", "BM_SmootherLoop/512", 1.25},
        {"64-bit gliding / step loop, 4096", "BM_Process64Gliding/4096", "BM_SmootherLoop/4096",
         1.25},
        {"32-bit / 64-bit at rest, 64", "BM_Process32AtRest/64", "BM_Process64AtRest/64", 1.25},
        {"32-bit / 64-bit at rest, 512", "BM_Process32AtRest/512", "BM_Process64AtRest/512", 1.1},
        {"32-bit / 64-bit at rest, 4096", "BM_Process32AtRest/4096", "BM_Process64AtRest/4096",
         1.1},
        {"32-bit / 64-bit gliding, 64", "BM_Process32Gliding/64", "BM_Process64Gliding/64", 1.1},
        {"32-bit / 64-bit gliding, 512", "BM_Process32Gliding/512", "BM_Process64Gliding/512", 1.1},
        {"32-bit / 64-bit gliding, 4096", "BM_Process32Gliding/4096", "BM_Process64Gliding/4096",
         1.1},
        {"64-bit bypass / memcpy, 64", "BM_Bypass64/64", "BM_Memcpy64/64", 2.0},
        {"64-bit bypass / memcpy, 512", "BM_Bypass64/512", "BM_Memcpy64/512", 2.0},
        {"64-bit bypass / memcpy, 4096", "BM_Bypass64/4096", "BM_Memcpy64/4096", 2.0},
        {"32-bit / 64-bit bypass, 64", "BM_Bypass32/64", "BM_Bypass64/64", 0.0},
        {"32-bit / 64-bit bypass, 512", "BM_Bypass32/512", "BM_Bypass64/512", 1.1},
        {"32-bit / 64-bit bypass, 4096", "BM_Bypass32/4096", "BM_Bypass64/4096", 1.1},
    };
    std::printf("\n%-36s %8s %8s\n", "ratio", "measured", "limit");
    for (const Ratio& r : ratios) {
        double m = 0.0, b = 0.0;
        if (!reporter.Time(r.measured, &m) || !reporter.Time(r.baseline, &b))
            continue;
        const double ratio = m / b;
        if (r.limit > 0.0)
            std::printf("%-36s %8.2f %8.2f  %s\n", r.what, ratio, r.limit,
                        ratio <= r.limit ? "met" : "MISSED");
        else
            std::printf("%-36s %8.2f %8s\n", r.what, ratio, "-");
    }
    benchmark::Shutdown();
    return 0;
}
