#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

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

class FuzzQueue final : public Steinberg::Vst::IParamValueQueue {
public:
    struct Point {
        Steinberg::int32 offset;
        double value;
    };
    Steinberg::Vst::ParamID id = 0;
    std::vector<Point> points;
    bool failReads = false;

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override {
        return static_cast<Steinberg::int32>(points.size());
    }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32, Steinberg::Vst::ParamValue,
                                           Steinberg::int32& index) override {
        index = -1;
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

// Null entries are queues the host reports but cannot hand out.
class FuzzChanges final : public Steinberg::Vst::IParameterChanges {
public:
    std::vector<std::unique_ptr<FuzzQueue>> queues;

    Steinberg::int32 PLUGIN_API getParameterCount() override {
        return static_cast<Steinberg::int32>(queues.size());
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API
    addParameterData(const Steinberg::Vst::ParamID&, Steinberg::int32& index) override {
        index = -1;
        return nullptr;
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

// The stored Gain and bypass word of a state block.
double GainOf(const std::vector<uint8_t>& state);
int32_t BypassWordOf(const std::vector<uint8_t>& state);

} // namespace fuzz
