/*
 * Turns a bundle identifier, base name and type into the path of an existing file, starting from
 * where the running module itself lies on disk. GetResourceLookup returns the installed lookup or,
 * without one, a static default that reads the declared identifier afresh for each search. Both
 * settings are atomic pointers to objects the caller owns.
 */
#include "framework/graphics/ResourceLookup.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <utility>

IResourceLookup::~IResourceLookup() = default;

namespace {

std::string parentFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // A bare name gives an empty parent, and so does a file directly under the root: "/a" is cut
    // to length 0.
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash);
}

std::string ownModulePath() {
    Dl_info info{};
    // dladdr finds the loaded object that contains this function's address, so the path is that of
    // the module this code is linked into, even when another program has loaded it.
    if (!dladdr(reinterpret_cast<void*>(&ownModulePath), &info) || !info.dli_fname)
        return std::string();
    return info.dli_fname;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts while a folder does not.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::atomic<const char*> gOwnBundleId{""};
std::atomic<const IResourceLookup*> gLookup{nullptr};

// The own bundle under whatever identifier the plug-in has declared by the time of the lookup.
class OwnBundleLookup : public IResourceLookup {
public:
    std::string FindResourcePath(const std::string& bundleId, const std::string& baseName,
                                 const std::string& type) const override {
        return BundleResourceLookup(gOwnBundleId.load()).FindResourcePath(bundleId, baseName, type);
    }
};

const OwnBundleLookup gBundleLookup;

} // namespace

BundleResourceLookup::BundleResourceLookup(std::string ownBundleId)
    : mOwnBundleId(std::move(ownBundleId)) {}

std::string BundleResourceLookup::FindResourcePath(const std::string& bundleId,
                                                   const std::string& baseName,
                                                   const std::string& type) const {
    if (bundleId.empty() || bundleId != mOwnBundleId || baseName.empty())
        return std::string();
    // Two steps up from the binary: /x/P.vst3/Contents/arch/P.so gives /x/P.vst3/Contents.
    const std::string contents = parentFolder(parentFolder(ownModulePath()));
    if (contents.empty())
        return std::string();
    std::string path = contents + "/Resources/" + baseName;
    if (!type.empty())
        path += "." + type;
    return isRegularFile(path) ? path : std::string();
}

void SetOwnBundleID(const char* id) {
    gOwnBundleId.store(id ? id : "");
}

void SetResourceLookup(const IResourceLookup* lookup) {
    gLookup.store(lookup);
}

const IResourceLookup& GetResourceLookup() {
    const IResourceLookup* lookup = gLookup.load();
    return lookup ? *lookup : gBundleLookup;
}
