/*
 * Finds resource files by building a path from the location of the loaded module and checking that
 * a regular file is there. SetResourceLookup can install another lookup; while none is set,
 * GetResourceLookup returns the built-in one.
 */
#include "framework/graphics/ResourceLookup.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>

IResourceLookup::~IResourceLookup() = default;

namespace {

std::string parentFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash);
}

std::string ownModulePath() {
    Dl_info info{};
    // The address of a function in this module makes dladdr report this module's file, not the
    // host's.
    if (!dladdr(reinterpret_cast<void*>(&ownModulePath), &info) || !info.dli_fname)
        return std::string();
    return info.dli_fname;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

const BundleResourceLookup gBundleLookup;
std::atomic<const IResourceLookup*> gLookup{nullptr};

} // namespace

std::string BundleResourceLookup::FindResourcePath(const std::string& bundleId,
                                                   const std::string& baseName,
                                                   const std::string& type) const {
    if (bundleId.empty() || bundleId != kSorvelBundleId || baseName.empty())
        return std::string();
    // The inner call drops the file name and the outer one the architecture folder:
    // /a/Contents/x/m.so gives /a/Contents.
    const std::string contents = parentFolder(parentFolder(ownModulePath()));
    if (contents.empty())
        return std::string();
    std::string path = contents + "/Resources/" + baseName;
    if (!type.empty())
        path += "." + type;
    return isRegularFile(path) ? path : std::string();
}

void SetResourceLookup(const IResourceLookup* lookup) {
    gLookup.store(lookup);
}

const IResourceLookup& GetResourceLookup() {
    const IResourceLookup* lookup = gLookup.load();
    return lookup ? *lookup : gBundleLookup;
}
