#pragma once

#include <string>

// Finds a resource file of a bundle; an empty result means there is none.
class IResourceLookup {
public:
    virtual ~IResourceLookup();
    virtual std::string FindResourcePath(const std::string& bundleId, const std::string& baseName,
                                         const std::string& type) const = 0;
};

// The module's own bundle: <bundle>/Contents/Resources/<baseName>.<type>, where the module
// itself lies in <bundle>/Contents/<architecture folder>/. It answers only to the identifier the
// bundle has.
class BundleResourceLookup : public IResourceLookup {
public:
    explicit BundleResourceLookup(std::string ownBundleId);
    std::string FindResourcePath(const std::string& bundleId, const std::string& baseName,
                                 const std::string& type) const override;

private:
    std::string mOwnBundleId;
};

// The identifier of the module's own bundle, which the default lookup answers to. The plug-in
// declares it before it loads an image; the text must live as long as the module.
void SetOwnBundleID(const char* id);

// The lookup the bitmap loader uses. Null restores the module's own bundle lookup; the caller
// keeps ownership and must keep the object alive while it is installed.
void SetResourceLookup(const IResourceLookup* lookup);
const IResourceLookup& GetResourceLookup();
