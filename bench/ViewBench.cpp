// The open editor in a real X server (a private Xvfb): a timer tick, the Expose the server
// answers it with, the drawing pass and the image sent back, each cycle ended by a round trip so
// the server's own work is counted. Beside them, a copy of the back buffer in the same run.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ViewDisplay.h"
#include "ViewRunLoop.h"
#include "ViewXvfb.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/LICE.h"
#include "framework/graphics/ResourceLookup.h"
#include "framework/view/x11/IGraphicsX11.h"
#include "framework/view/x11/IGraphicsX11Window.h"
#include "plugin/Sorvel.h"

using namespace Steinberg;

namespace {

class ImageFolder : public IResourceLookup {
public:
    std::string FindResourcePath(const std::string&, const std::string& baseName,
                                 const std::string& type) const override {
        return std::string(SORVEL_IMAGE_DIR) + "/" + baseName + "." + type;
    }
};

struct OpenEditor {
    OpenEditor() {
        static const ImageFolder images;
        SetResourceLookup(&images);
        plug = new Sorvel();
        gui = dynamic_cast<IGraphicsX11*>(plug->GetGUI());
        view = owned(plug->createView("editor"));
        parent = display.CreateParent(gui->Width(), gui->Height());
        view->setFrame(&frame);
        view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)),
                       kPlatformTypeX11EmbedWindowID);
        loop.Run(5);
    }
    ~OpenEditor() {
        view->removed();
        view = nullptr;
        plug->release();
        SetResourceLookup(nullptr);
    }

    bool Ok() const { return gui && gui->GetOpenView(); }

    // One tick and whatever it asked the server for, to the end.
    void Cycle() {
        loop.Tick();
        xcb_connection_t* conn = gui->GetOpenView()->Connection();
        pollfd p{xcb_get_file_descriptor(conn), POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 && xcb_get_file_descriptor(conn) >= 0) {
            // Nothing asked for: an idle tick.
            std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
            if (poll(&p, 1, 0) <= 0)
                return;
        }
        loop.DispatchEvents(0);
        std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
    }

    testhost::TestDisplay display;
    testhost::TestRunLoop loop;
    testhost::TestPlugFrame frame{&loop};
    Sorvel* plug = nullptr;
    IGraphicsX11* gui = nullptr;
    IPtr<IPlugView> view;
    unsigned long parent = 0;
};

std::unique_ptr<OpenEditor> Open(benchmark::State& state) {
    std::string why;
    if (!testhost::SharedXvfb(&why)) {
        state.SkipWithError(("no X server: " + why).c_str());
        return nullptr;
    }
    auto e = std::make_unique<OpenEditor>();
    if (!e->Ok()) {
        state.SkipWithError("the editor did not open");
        return nullptr;
    }
    return e;
}

void BM_ViewBackBufferCopy(benchmark::State& state) {
    auto e = Open(state);
    if (!e)
        return;
    const LICE_IBitmap* back = e->gui->GetBackBuffer();
    const size_t bytes = static_cast<size_t>(back->getRowSpan()) * back->getHeight() * 4;
    std::vector<uint8_t> dest(bytes);
    for (auto _ : state) {
        std::memcpy(dest.data(), back->getBits(), bytes);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ViewBackBufferCopy);

// A new Gain value every tick: the knob and its caption are drawn and sent.
void BM_ViewKnobChange(benchmark::State& state) {
    auto e = Open(state);
    if (!e)
        return;
    int step = 0;
    for (auto _ : state) {
        const double v = (step++ % 2) ? 0.25 : 0.75;
        e->plug->GetParam(0)->SetFromNormalized(v);
        e->gui->PushParamValue(0, true, v);
        e->Cycle();
    }
}
BENCHMARK(BM_ViewKnobChange);

void BM_ViewFullRedraw(benchmark::State& state) {
    auto e = Open(state);
    if (!e)
        return;
    for (auto _ : state) {
        for (int i = 0; i < e->gui->NControls(); ++i)
            e->gui->GetControl(i)->MarkDirty(false);
        e->Cycle();
    }
}
BENCHMARK(BM_ViewFullRedraw);

void BM_ViewIdleTick(benchmark::State& state) {
    auto e = Open(state);
    if (!e)
        return;
    for (auto _ : state)
        e->loop.Tick();
}
BENCHMARK(BM_ViewIdleTick);

} // namespace

BENCHMARK_MAIN();
