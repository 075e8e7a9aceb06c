#include "framework/graphics/ResourceLookup.h"

#include <cstring>

// Built as a module inside a bundle-shaped folder so the own-bundle lookup can be seen from
// where a host would load it. The probe's bundle answers to the identifier the test uses.
extern "C" __attribute__((visibility("default"))) int
SorvelProbeFindResource(const char* bundleId, const char* baseName, char* out, int outSize) {
    const std::string path = BundleResourceLookup("com.Tessivane.vst3.Sorvel")
                                 .FindResourcePath(bundleId, baseName, "png");
    if (path.size() + 1 > static_cast<size_t>(outSize))
        return -1;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return static_cast<int>(path.size());
}
