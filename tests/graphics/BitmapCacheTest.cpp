/*
 * Exercises image loading from the file name up to the cached strip, then the lookup that finds
 * files in a plug-in bundle. The cache and the installed lookup are shared by the whole process,
 * so the fixture clears the one and sets the other around each test. Its lookup maps names to
 * files in a temporary folder, which lets a test add or delete an image between two requests and
 * see whether the cache or the disk answered. The last two tests use the bundle lookup directly,
 * without the fixture.
 */
#include "framework/graphics/BitmapCache.h"

#include "framework/graphics/LICE.h"
#include "framework/graphics/ResourceLookup.h"

#include "GraphicsTestSupport.h"
#include "PngSamples.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <vector>

using graphics_test::PngImage;
using graphics_test::TempDir;
using graphics_test::WritePng;

namespace {

// Resources of the bundle "test.bundle" are the files of a folder; every question is recorded.
class FolderLookup : public IResourceLookup {
public:
    explicit FolderLookup(std::string folder) : mFolder(std::move(folder)) {}

    std::string FindResourcePath(const std::string& bundleId, const std::string& baseName,
                                 const std::string& type) const override {
        // Recorded before the checks, so that questions answered with nothing show up too; the
        // file name test relies on this.
        mAsked.push_back(baseName + "|" + type);
        const std::string path = mFolder + "/" + baseName + "." + type;
        if (bundleId != "test.bundle" || !std::filesystem::exists(path))
            return std::string();
        return path;
    }

    // Mutable because the interface's lookup method is const.
    mutable std::vector<std::string> mAsked;

private:
    std::string mFolder;
};

bool WriteSolidPng(const std::string& path, int w, int h) {
    PngImage img;
    img.width = w;
    img.height = h;
    img.colorType = PNG_COLOR_TYPE_GRAY;
    // Grey has one sample per pixel, so a row holds exactly w values.
    img.samples.assign(h, std::vector<unsigned>(w, 128));
    return WritePng(path, img);
}

class GraphicsBitmapCacheTest : public testing::Test {
protected:
    void SetUp() override {
        ClearBitmapCacheForTesting();
        SetResourceLookup(&lookup);
    }
    void TearDown() override {
        // The lookup is a member of the fixture and dies with it, so the global pointer must be
        // dropped first.
        SetResourceLookup(nullptr);
        ClearBitmapCacheForTesting();
    }

    TempDir dir;
    // Must stay below dir, whose path it takes when it is initialised.
    FolderLookup lookup{dir.Path()};
};

} // namespace

TEST_F(GraphicsBitmapCacheTest, SecondRequestIsServedWithoutDecoding) {
    ASSERT_TRUE(WriteSolidPng(dir.File("knob-gain.png"), 30, 360));
    // The counter is compared with this starting value, since clearing the cache is not assumed to
    // set it back.
    const int decodes = BitmapDecodeCount();
    const IBitmapStrip first =
        LoadBitmapStrip(102, "resources/img/knob-gain.png", 180, false, "test.bundle");
    ASSERT_NE(first.mData, nullptr);
    EXPECT_EQ(first.W, 30);
    EXPECT_EQ(first.H, 360);
    EXPECT_EQ(first.N, 180);
    EXPECT_EQ(BitmapDecodeCount(), decodes + 1);

    // With the file gone and a name that was never written, only the cache can supply the second
    // strip. Frame count and direction still come from the new request: 3 and horizontal instead
    // of 180 and vertical.
    std::filesystem::remove(dir.File("knob-gain.png"));
    const IBitmapStrip second = LoadBitmapStrip(102, "elsewhere.png", 3, true, "test.bundle");
    EXPECT_EQ(second.mData, first.mData);
    EXPECT_EQ(second.W, 30);
    EXPECT_EQ(second.H, 360);
    EXPECT_EQ(second.N, 3);
    EXPECT_TRUE(second.mFramesAreHorizontal);
    EXPECT_EQ(BitmapDecodeCount(), decodes + 1);
}

TEST_F(GraphicsBitmapCacheTest, SameIdWithAnotherNameGetsTheFirstImage) {
    ASSERT_TRUE(WriteSolidPng(dir.File("a.png"), 4, 4));
    ASSERT_TRUE(WriteSolidPng(dir.File("b.png"), 8, 2));
    const IBitmapStrip a = LoadBitmapStrip(7, "a.png", 1, false, "test.bundle");
    // The cache goes by the number alone. The two files differ in size, so a width of 4 shows that
    // a.png was returned for b.png.
    const IBitmapStrip b = LoadBitmapStrip(7, "b.png", 1, false, "test.bundle");
    EXPECT_EQ(b.mData, a.mData);
    EXPECT_EQ(b.W, 4);
    const IBitmapStrip other = LoadBitmapStrip(8, "b.png", 1, false, "test.bundle");
    ASSERT_NE(other.mData, nullptr);
    EXPECT_NE(other.mData, a.mData);
    EXPECT_EQ(other.W, 8);
}

TEST_F(GraphicsBitmapCacheTest, FailedLoadIsTriedAgain) {
    // A failure is not remembered, so the image is found as soon as the file exists. The failed
    // strip has no size but keeps the requested frame count.
    const IBitmapStrip missing = LoadBitmapStrip(101, "background.png", 1, false, "test.bundle");
    EXPECT_EQ(missing.mData, nullptr);
    EXPECT_EQ(missing.W, 0);
    EXPECT_EQ(missing.H, 0);
    EXPECT_EQ(missing.N, 1);

    ASSERT_TRUE(WriteSolidPng(dir.File("background.png"), 454, 286));
    const IBitmapStrip found = LoadBitmapStrip(101, "background.png", 1, false, "test.bundle");
    ASSERT_NE(found.mData, nullptr);
    EXPECT_EQ(found.W, 454);
    EXPECT_EQ(found.H, 286);
}

TEST_F(GraphicsBitmapCacheTest, FileNameRules) {
    ASSERT_TRUE(WriteSolidPng(dir.File("knob.png"), 2, 2));
    ASSERT_TRUE(WriteSolidPng(dir.File("png.png"), 2, 2));
    ASSERT_TRUE(WriteSolidPng(dir.File("shadows.v2.png"), 2, 2));
    struct Case {
        const char* bundle;
        const char* name;
        bool found;
        const char* asked; // what the bundle was asked for, or null when it was not asked
    };
    // Folders are dropped, the name is split at its last dot, and the ending is matched in any
    // letter case but asked for as "png". A name without a dot counts as its own ending, so "png"
    // asks for png.png while "knob" is refused.
    const Case cases[] = {
        {"test.bundle", "knob.png", true, "knob|png"},
        {"test.bundle", "deep/folder/knob.PNG", true, "knob|png"},
        {"test.bundle", "knob.Png", true, "knob|png"},
        {"test.bundle", "png", true, "png|png"},
        {"test.bundle", "shadows.v2.png", true, "shadows.v2|png"},
        {"test.bundle", "knob.jpg", false, nullptr},
        {"test.bundle", "knob", false, nullptr},
        {"test.bundle", "knob.png.bak", false, nullptr},
        {"test.bundle", nullptr, false, nullptr},
        {"", "knob.png", false, nullptr},
        {nullptr, "knob.png", false, nullptr},
        {"other.bundle", "knob.png", false, "knob|png"},
        {"test.bundle", "absent.png", false, "absent|png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.bundle ? c.bundle : "(null)") << " / " << (c.name ? c.name : "(null)"));
        lookup.mAsked.clear();
        // This call goes past the cache: knob.png is requested in several rows and the lookup is
        // asked each time. The caller owns the bitmap.
        std::unique_ptr<LICE_IBitmap> bm(LoadPlatformBitmap(c.bundle, c.name));
        EXPECT_EQ(bm != nullptr, c.found);
        // Separates names refused before the lookup, such as knob.jpg, from files the lookup was
        // asked for and did not have, such as absent.png.
        if (c.asked)
            EXPECT_EQ(lookup.mAsked, std::vector<std::string>{c.asked});
        else
            EXPECT_TRUE(lookup.mAsked.empty());
    }
}

// The identifier the probe module's bundle answers to.
constexpr char kOwnBundleId[] = "com.Tessivane.vst3.Sorvel";

TEST(GraphicsResourceLookupTest, OwnBundleAnswersOnlyItsIdentifier) {
    const BundleResourceLookup own(kOwnBundleId);
    EXPECT_EQ(own.FindResourcePath("", "knob-gain", "png"), "");
    EXPECT_EQ(own.FindResourcePath("com.Tessivane.vst3.Other", "knob-gain", "png"), "");
    // The identifier is compared with letter case, so a lower-case spelling is another bundle.
    EXPECT_EQ(own.FindResourcePath("com.tessivane.vst3.sorvel", "knob-gain", "png"), "");
    EXPECT_EQ(own.FindResourcePath(kOwnBundleId, "no-such-image-here", "png"), "");
}

// The probe module lies at <bundle>/Contents/x86_64-linux/Sorvel.so.
TEST(GraphicsResourceLookupTest, OwnBundleFindsFilesBesideTheModule) {
    // The lookup starts from the module that contains its code, so it has to run inside a library
    // lying in a bundle folder, not in the test program.
    void* probe = dlopen(SORVEL_LOOKUP_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(probe, nullptr) << dlerror();
    using FindFn = int (*)(const char*, const char*, char*, int);
    const auto find = reinterpret_cast<FindFn>(dlsym(probe, "SorvelProbeFindResource"));
    ASSERT_NE(find, nullptr);

    // Two steps up from the module: past the architecture folder to Contents.
    const std::filesystem::path contents =
        std::filesystem::path(SORVEL_LOOKUP_PROBE).parent_path().parent_path();
    const std::filesystem::path resources = contents / "Resources";
    std::filesystem::create_directories(resources);
    const std::string image = (resources / "probe-image.png").string();
    ASSERT_TRUE(WriteSolidPng(image, 1, 1));

    char path[4096];
    EXPECT_GT(find(kOwnBundleId, "probe-image", path, sizeof(path)), 0);
    // Both paths are resolved first, since the lookup may spell the same file differently.
    EXPECT_EQ(std::filesystem::canonical(path), std::filesystem::canonical(image));
    EXPECT_EQ(find("com.Tessivane.vst3.Other", "probe-image", path, sizeof(path)), 0);
    // A name must match in full; "probe" is only the beginning of an existing one.
    EXPECT_EQ(find(kOwnBundleId, "probe", path, sizeof(path)), 0);

    std::filesystem::remove(image);
    // The same question now fails, so an earlier hit is not kept.
    EXPECT_EQ(find(kOwnBundleId, "probe-image", path, sizeof(path)), 0);
    dlclose(probe);
}
