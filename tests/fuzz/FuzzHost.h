#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "pluginterfaces/base/ibstream.h"

class Sorvel;

// Host-side objects for the fuzz targets. They live on the target's stack; reference counting
// is a no-op.
namespace fuzz {

// An in-memory stream that can refuse one read, deliver at most a few bytes per read, or claim
// a full read while delivering less.
class FuzzStream final : public Steinberg::IBStream {
public:
    std::vector<uint8_t> bytes;
    size_t position = 0;
    int failRead = 0;       // 1-based read call that answers kResultFalse; 0 for none
    size_t maxPerRead = 0;  // 0 for no limit
    bool overstate = false; // report numBytes as read whatever was delivered
    int reads = 0;
    std::vector<size_t> delivered; // bytes delivered by each read call

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes,
                                       Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64, Steinberg::int32,
                                       Steinberg::int64*) override {
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64*) override {
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

// A plug-in instance created and initialised as a host does, released on destruction.
class PluginInstance {
public:
    PluginInstance();
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    Sorvel& Plug() const { return *mPlug; }
    // The twelve bytes getState writes; checks that it writes exactly those.
    std::vector<uint8_t> SavedState() const;

private:
    Sorvel* mPlug;
};

} // namespace fuzz
