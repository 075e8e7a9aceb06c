// Draws the editor's three images and writes them as PNG files:
//   background.png  454 x 286, opaque panel with the name plate, the knob's well and scale
//   knob-gain.png   72 x 12960, 180 knob frames stacked top to bottom, -135 to +135 degrees
//   shadows.png     454 x 286, translucent shading laid over everything
//
// Needs libpng, FreeType and fontconfig, and the DejaVu Sans fonts (Debian: fonts-dejavu-core).
// Usage: sorvel_make_images [output folder]   (default resources/img)
// From the build tree: cmake --build build/default --target images
// which writes into the source tree's resources/img.

#include "Artwork.h"
#include "PngFile.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: " << argv[0] << " [output folder]\n";
        return 2;
    }
    const std::filesystem::path out = argc == 2 ? argv[1] : "resources/img";
    try {
        std::filesystem::create_directories(out);
        art::Fonts fonts;
        const auto write = [&](const char* name, const art::Canvas& c, bool alpha) {
            const std::string path = (out / name).string();
            const std::vector<uint8_t> bytes = c.toBytes(alpha);
            const pngfile::Pixels pixels{c.width(), c.height(),
                                         alpha ? pngfile::Layout::kRgba : pngfile::Layout::kRgb,
                                         bytes.data()};
            std::string error;
            if (!pngfile::Write(path, pixels, pngfile::Compression::kSmallest, &error))
                throw std::runtime_error(error);
            std::cout << path << "  " << c.width() << " x " << c.height() << "\n";
        };
        write("background.png", art::makeBackground(fonts), false);
        write("knob-gain.png", art::makeKnobStrip(), true);
        write("shadows.png", art::makeShadows(), true);
    } catch (const std::exception& e) {
        std::cerr << argv[0] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
