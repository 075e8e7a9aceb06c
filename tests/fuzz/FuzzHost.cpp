#include "FuzzHost.h"

#include <algorithm>

#include "FuzzInput.h"
#include "plugin/Sorvel.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace fuzz {

namespace {

template <class I> tresult AnswerOnly(FUnknown* self, const TUID iid, void** obj) {
    if (FUnknownPrivate::iidEqual(iid, I::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
        *obj = self;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

class HostApplication : public IHostApplication {
public:
    tresult PLUGIN_API getName(String128 name) override {
        const char text[] = "Sorvel Fuzz Host";
        for (size_t i = 0; i < sizeof text; ++i)
            name[i] = static_cast<TChar>(text[i]);
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override {
        *obj = nullptr;
        return kNotImplemented;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        return AnswerOnly<IHostApplication>(this, iid, obj);
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

} // namespace

tresult PLUGIN_API FuzzStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    ++reads;
    if (reads == failRead || numBytes < 0) {
        delivered.push_back(0);
        return kResultFalse;
    }
    size_t n = std::min(static_cast<size_t>(numBytes), bytes.size() - position);
    if (maxPerRead)
        n = std::min(n, maxPerRead);
    if (n)
        std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    delivered.push_back(n);
    if (numBytesRead)
        *numBytesRead = overstate ? numBytes : static_cast<int32>(n);
    return kResultOk;
}

tresult PLUGIN_API FuzzStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
    if (numBytes < 0)
        return kInvalidArgument;
    const auto* p = static_cast<const uint8_t*>(buffer);
    bytes.insert(bytes.end(), p, p + numBytes);
    position = bytes.size();
    if (numBytesWritten)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult PLUGIN_API FuzzStream::queryInterface(const TUID iid, void** obj) {
    return AnswerOnly<IBStream>(this, iid, obj);
}

tresult PLUGIN_API FuzzQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) {
    if (failReads || index < 0 || index >= getPointCount())
        return kResultFalse;
    sampleOffset = points[static_cast<size_t>(index)].offset;
    value = points[static_cast<size_t>(index)].value;
    return kResultOk;
}

tresult PLUGIN_API FuzzQueue::queryInterface(const TUID iid, void** obj) {
    return AnswerOnly<IParamValueQueue>(this, iid, obj);
}

IParamValueQueue* PLUGIN_API FuzzChanges::getParameterData(int32 index) {
    if (index < 0 || index >= getParameterCount())
        return nullptr;
    return queues[static_cast<size_t>(index)].get();
}

tresult PLUGIN_API FuzzChanges::queryInterface(const TUID iid, void** obj) {
    return AnswerOnly<IParameterChanges>(this, iid, obj);
}

PluginInstance::PluginInstance() : mPlug(new Sorvel()) {
    static HostApplication host;
    FUZZ_CHECK(mPlug->initialize(&host) == kResultOk);
}

PluginInstance::~PluginInstance() {
    mPlug->terminate();
    mPlug->release();
}

std::vector<uint8_t> PluginInstance::SavedState() const {
    FuzzStream out;
    FUZZ_CHECK(static_cast<IEditController*>(mPlug)->getState(&out) == kResultOk);
    FUZZ_CHECK(out.bytes.size() == 12);
    return out.bytes;
}

double GainOf(const std::vector<uint8_t>& state) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | state[static_cast<size_t>(i)];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

int32_t BypassWordOf(const std::vector<uint8_t>& state) {
    uint32_t u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | state[8 + static_cast<size_t>(i)];
    return static_cast<int32_t>(u);
}

} // namespace fuzz
