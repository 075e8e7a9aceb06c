// Writes a PNG of the editor as a host shows it: the bundle loaded, its view opened in a window
// of a private X server, the picture read back from the server.
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestHost.h"
#include "ViewDisplay.h"
#include "ViewRunLoop.h"
#include "ViewXvfb.h"
#include "pluginterfaces/gui/iplugview.h"

using namespace Steinberg;

namespace {

// Returns false when the file cannot be opened, when libpng reports an error, or when closing the
// file fails.
bool WritePng(const std::string& path, const testhost::RgbImage& image) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports later errors by jumping back here with a nonzero result, so a failed write
    // takes the same cleanup path as a failed creation. The null checks come first because
    // png_jmpbuf needs a valid png.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(image.width) * 3);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.At(x, y);
            // The pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x0b1607
            // is written as 0b 16 07.
            row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(p >> 16);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may be written out only at close, so a full disk can first show here.
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : "screenshot.png";
    testhost::XvfbServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "no X server: %s\n", server.Error().c_str());
        return 1;
    }
    // Declared outside the block so that the picture outlives the plug-in and the display.
    testhost::RgbImage image;
    {
        // Declared first in the block, so it is destroyed last, after the instance and the view
        // that came from it.
        testhost::Module module;
        testhost::Instance inst = testhost::CreateInitializedInstance(module);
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
        // The frame carries the run loop, so the view gets it before it is attached.
        view->setFrame(&frame);
        if (view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)),
                           kPlatformTypeX11EmbedWindowID) != kResultOk)
            return 1;
        display.Sync();
        // The view needs turns of the loop to draw before its window is read.
        loop.Run(10);
        const auto children = display.Children(parent);
        if (children.size() != 1)
            return 1;
        image = display.Read(children.front());
        // The window has been read by now. The view is detached and released before its component
        // is terminated.
        view->removed();
        view = nullptr;
        inst.component->terminate();
    }
    if (image.width == 0 || !WritePng(out, image)) {
        std::fprintf(stderr, "could not write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: %d x %d\n", out.c_str(), image.width, image.height);
    return 0;
}
