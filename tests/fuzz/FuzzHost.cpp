/*
 * Implements the fuzz targets' in-memory stream, with its scripted read failures, and the wrapper
 * that takes a plug-in from initialize to release.
 */
#include "FuzzHost.h"

#include <algorithm>

#include "FuzzInput.h"
#include "TestHost.h"
#include "plugin/Sorvel.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace fuzz {

tresult PLUGIN_API FuzzStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    ++reads;
    // A refused read still counts and records 0, so delivered keeps one entry per call;
    // numBytesRead is left unset.
    if (reads == failRead || numBytes < 0) {
        delivered.push_back(0);
        return kResultFalse;
    }
    size_t n = std::min(static_cast<size_t>(numBytes), bytes.size() - position);
    if (maxPerRead)
        n = std::min(n, maxPerRead);
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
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
    // Writing leaves the position at the end, so reading the bytes back takes a fresh stream or a
    // reset position.
    position = bytes.size();
    if (numBytesWritten)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult PLUGIN_API FuzzStream::queryInterface(const TUID iid, void** obj) {
    return testhost::AnswerOnly<IBStream>(this, iid, obj);
}

PluginInstance::PluginInstance() : mPlug(new Sorvel()) {
    FUZZ_CHECK(mPlug->initialize(testhost::HostContext()) == kResultOk);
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

} // namespace fuzz
