#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "pluginterfaces/base/ibstream.h"

namespace testhost {

// An in-memory IBStream that counts its calls and can be told to fail one of them. The test
// owns it on its stack; reference counting is a no-op.
class TestStream : public Steinberg::IBStream {
public:
    TestStream() = default;
    explicit TestStream(std::vector<uint8_t> contents) : bytes(std::move(contents)) {}

    std::vector<uint8_t> bytes;
    Steinberg::int64 position = 0;

    // 1-based number of the read (or write) call that answers kResultFalse; 0 for none.
    int failRead = 0;
    int failWrite = 0;

    int reads = 0;
    int writes = 0;
    int seeks = 0;
    int tells = 0;

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes,
                                       Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode,
                                       Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

// Little-endian encodings as a state block holds them.
std::vector<uint8_t> DoubleLE(double v);
std::vector<uint8_t> Int32LE(int32_t v);
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts);
// The reverse: a double from the 8 bytes at p, an int32 from the 4.
double DoubleFromLE(const uint8_t* p);
int32_t Int32FromLE(const uint8_t* p);

// The stored Gain and bypass word of a twelve-byte state block.
inline double GainOf(const std::vector<uint8_t>& state) {
    return DoubleFromLE(state.data());
}
inline int32_t BypassWordOf(const std::vector<uint8_t>& state) {
    return Int32FromLE(state.data() + 8);
}

} // namespace testhost
