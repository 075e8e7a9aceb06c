#pragma once

#include <string>

// The identifier the plug-in's own bundle answers to.
inline constexpr const char kSorvelBundleId[] = "com.Tessivane.vst3.Sorvel";

// Finds a resource file of a bundle; an empty result means there is none.
class IResourceLookup {
public:
    virtual ~IResourceLookup();
    virtual std::string FindResourcePath(const std::string& bundleId, const std::string& baseName,
                                         const std::string& type) const = 0;
};

// The module's own bundle: <bundle>/Contents/Resources/<baseName>.<type>, where the module
// itself lies in <bundle>/Contents/<architecture folder>/.
class BundleResourceLookup : public IResourceLookup {
public:
    std::string FindResourcePath(const std::string& bundleId, const std::string& baseName,
                                 const std::string& type) const override;
};

// The lookup the bitmap loader uses. Null restores the module's own bundle lookup; the caller
// keeps ownership and must keep the object alive while it is installed.
void SetResourceLookup(const IResourceLookup* lookup);
const IResourceLookup& GetResourceLookup();
