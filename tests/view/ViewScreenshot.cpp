// Writes a PNG of the editor as a host shows it: the bundle loaded, its view opened in a window
// of a private X server, the picture read back from the server.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "PngFile.h"
#include "TestHost.h"
#include "ViewDisplay.h"
#include "ViewRunLoop.h"
#include "ViewXvfb.h"
#include "pluginterfaces/gui/iplugview.h"

using namespace Steinberg;

namespace {

// Each pixel packs its colour as 0xRRGGBB. The casts keep the low eight bits of each shift, so
// 0x123456 is written as the bytes 0x12, 0x34, 0x56 and anything above bit 23 is dropped.
bool WritePng(const std::string& path, const testhost::RgbImage& image) {
    std::vector<uint8_t> rgb;
    rgb.reserve(image.pixels.size() * 3);
    for (const uint32_t p : image.pixels)
        rgb.insert(rgb.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                               static_cast<uint8_t>(p)});
    return pngfile::Write(path, {image.width, image.height, pngfile::Layout::kRgb, rgb.data()});
}

} // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : "screenshot.png";
    testhost::XvfbServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "no X server: %s\n", server.Error().c_str());
        return 1;
    }
    // Declared outside the block so the picture outlives the view, display and module, which are
    // all gone before the file is written.
    testhost::RgbImage image;
    {
        // Locals go in reverse order, so the module outlives the instance and the view created
        // from it, on the early returns too.
        testhost::Module module;
        testhost::ScopedInstance inst(testhost::CreateInitializedInstance(module));
        testhost::TestDisplay display;
        if (!inst || !display.Ok())
            return 1;
        IPtr<IPlugView> view = owned(inst.controller->createView(Vst::ViewType::kEditor));
        ViewRect size;
        if (!view || view->getSize(&size) != kResultOk)
            return 1;
        testhost::TestRunLoop loop;
        testhost::TestPlugFrame frame(&loop);
        const unsigned long parent = display.CreateParent(size.getWidth(), size.getHeight());
        view->setFrame(&frame);
        // The window ID itself travels in the pointer argument; it is not the address of a
        // variable.
        if (view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)),
                           kPlatformTypeX11EmbedWindowID) != kResultOk)
            return 1;
        display.Sync();
        loop.Run(10);
        // Exactly one child window is expected under the parent; none or several ends the run with
        // status 1.
        const auto children = display.Children(parent);
        if (children.size() != 1)
            return 1;
        // The window must be read before removed() closes the view.
        image = display.Read(children.front());
        view->removed();
        view = nullptr;
    }
    // A zero width means no picture was read, and it is reported with the same message as a failed
    // write.
    if (image.width == 0 || !WritePng(out, image)) {
        std::fprintf(stderr, "could not write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: %d x %d\n", out.c_str(), image.width, image.height);
    return 0;
}
