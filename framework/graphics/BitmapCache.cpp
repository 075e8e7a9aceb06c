/*
 * Turns a bitmap id into a strip, decoding the PNG on the first request and handing out the stored
 * bitmap afterwards. LoadBitmapStrip looks the id up under the cache's mutex and, on a miss, calls
 * LoadPlatformBitmap, which reduces the file name to a resource name, finds its path and decodes
 * it. The strips carry plain pointers into the cache, so they are usable only while their records
 * exist.
 */
#include "framework/graphics/BitmapCache.h"

#include "framework/graphics/LICE.h"
#include "framework/graphics/PngDecode.h"
#include "framework/graphics/ResourceLookup.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

namespace {

struct CacheRecord {
    int id;
    LICE_IBitmap* bitmap;
};

struct BitmapCache {
    std::recursive_mutex mutex;
    std::vector<CacheRecord> records;

    ~BitmapCache() { clear(); }

    void clear() {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        for (CacheRecord& r : records)
            delete r.bitmap;
        records.clear();
    }
};

BitmapCache& cache() {
    static BitmapCache instance;
    return instance;
}

std::atomic<int> gDecodeCount{0};

} // namespace

LICE_IBitmap* LoadPlatformBitmap(const char* bundleId, const char* fileName) {
    if (!fileName)
        return nullptr;
    const std::string name(fileName);
    const size_t dot = name.find_last_of('.');
    // A name without a dot counts as its own extension, so plain "png" passes the test below and
    // looks up the resource "png".
    const std::string extension = dot == std::string::npos ? name : name.substr(dot + 1);
    if (strcasecmp(extension.c_str(), "png") != 0)
        return nullptr;
    if (!bundleId || !*bundleId)
        return nullptr;

    const size_t slash = name.find_last_of('/');
    std::string baseName = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t baseDot = baseName.find_last_of('.');
    // "img/knob.png" becomes "knob", while ".png" becomes empty and is refused below.
    if (baseDot != std::string::npos)
        baseName.erase(baseDot);
    if (baseName.empty())
        return nullptr;

    const std::string path = GetResourceLookup().FindResourcePath(bundleId, baseName, "png");
    if (path.empty())
        return nullptr;
    // Counted before decoding, so a file that fails to decode counts too, but a missing resource
    // does not.
    gDecodeCount.fetch_add(1);
    return LICE_LoadPNG(path.c_str());
}

IBitmapStrip LoadBitmapStrip(int bitmapId, const char* fileName, int nFrames, bool framesHorizontal,
                             const char* bundleId) {
    BitmapCache& c = cache();
    LICE_IBitmap* bitmap = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(c.mutex);
        for (const CacheRecord& r : c.records) {
            if (r.id == bitmapId) {
                bitmap = r.bitmap;
                break;
            }
        }
    }
    if (!bitmap) {
        // Decoded without the lock: two threads may both decode one id; the first record wins
        // every later lookup and the second stays owned by the cache.
        bitmap = LoadPlatformBitmap(bundleId, fileName);
        if (bitmap) {
            // push_back may throw while growing; owned frees the bitmap then, and lets go only
            // once the record holds it.
            std::unique_ptr<LICE_IBitmap> owned(bitmap);
            std::lock_guard<std::recursive_mutex> lock(c.mutex);
            c.records.push_back({bitmapId, bitmap});
            owned.release();
        }
    }
    if (!bitmap)
        return IBitmapStrip(nullptr, 0, 0, nFrames, framesHorizontal);
    return IBitmapStrip(bitmap, bitmap->getWidth(), bitmap->getHeight(), nFrames, framesHorizontal);
}

int BitmapDecodeCount() {
    return gDecodeCount.load();
}

void ClearBitmapCacheForTesting() {
    cache().clear();
}
