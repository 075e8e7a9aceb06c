/*
 * Lets eight threads request the same uncached image and the same font at the same moment, then
 * checks that they all received complete results and one common font. The main thread installs the
 * lookup before they start and looks at their results after joining them.
 */
#include "framework/graphics/BitmapCache.h"
#include "framework/graphics/LICE.h"
#include "framework/graphics/ResourceLookup.h"
#include "framework/graphics/Text.h"

#include "GraphicsTestSupport.h"
#include "PngSamples.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using graphics_test::PngImage;
using graphics_test::TempDir;
using graphics_test::WritePng;

namespace {

// Answers for any bundle and does not check that the file exists. It writes nothing after
// construction, so the threads can share one object without a lock.
class SingleFolderLookup : public IResourceLookup {
public:
    explicit SingleFolderLookup(std::string folder) : mFolder(std::move(folder)) {}
    std::string FindResourcePath(const std::string&, const std::string& baseName,
                                 const std::string& type) const override {
        return mFolder + "/" + baseName + "." + type;
    }

private:
    std::string mFolder;
};

} // namespace

// Editors of several instances may load images and fonts at once; every one of them gets a whole
// image and one shared font.
TEST(GraphicsConcurrencyTest, CachesServeManyThreadsAtOnce) {
    TempDir dir;
    PngImage img;
    img.width = 40;
    img.height = 360;
    img.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    // Grey with alpha takes two samples per pixel, so 40 pixels need 80.
    img.samples.assign(360, std::vector<unsigned>(80, 200));
    ASSERT_TRUE(WritePng(dir.File("knob.png"), img));
    SingleFolderLookup lookup(dir.Path());
    ClearBitmapCacheForTesting();
    SetResourceLookup(&lookup);

    constexpr int kThreads = 8;
    // Sized in advance and written by each thread at its own index only, so no lock is needed.
    std::vector<IBitmapStrip> strips(kThreads);
    std::vector<LICE_IFont*> fonts(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            // Threads wait here until all eight have arrived. Otherwise the first could fill the
            // caches before the last one starts.
            while (ready.load() < kThreads) {
            }
            strips[t] = LoadBitmapStrip(4711, "knob.png", 180, false, "any.bundle");
            IText style(13, IColor(255, 9, 9, 9), "Tahoma", IText::kStyleBold, IText::kAlignCenter);
            LICE_MemBitmap canvas(80, 20);
            DrawText(&canvas, &style, "12.0 dB", IRECT(0, 0, 80, 20));
            fonts[t] = style.mCached;
        });
    }
    for (std::thread& th : threads)
        th.join();
    SetResourceLookup(nullptr);

    for (int t = 0; t < kThreads; ++t) {
        ASSERT_NE(strips[t].mData, nullptr);
        EXPECT_EQ(strips[t].W, 40);
        EXPECT_EQ(strips[t].H, 360);
        EXPECT_NE(fonts[t], nullptr);
        EXPECT_EQ(fonts[t], fonts[0]);
    }
    // The lookup is already removed, so both requests depend on the cached image, whatever name
    // they give.
    EXPECT_EQ(LoadBitmapStrip(4711, "knob.png", 180, false, "any.bundle").mData,
              LoadBitmapStrip(4711, "other.png", 1, false, "").mData);
    ClearBitmapCacheForTesting();
}
