/*
 * Backs an in-memory stream with a byte vector and one position, and converts doubles and int32s
 * to and from little-endian bytes for building and checking state blocks. Reads and writes share
 * the position and advance it by the bytes moved, so a test that writes and then reads back has to
 * seek in between. Calls are counted before their arguments are checked, and the read and write
 * counts pick the call that fails.
 */
#include "StreamHelpers.h"

#include <algorithm>
#include <cstring>

#include "TestHost.h"

using namespace Steinberg;

namespace testhost {

tresult PLUGIN_API TestStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    ++reads;
    if (numBytesRead)
        *numBytesRead = 0;
    // The count is already raised, so failRead = 1 fails the first read and 0 matches none. A
    // failed call leaves the position alone and reports zero bytes.
    if (reads == failRead || numBytes < 0)
        return kResultFalse;
    // A seek may have gone past the end, hence the clamp to 0. A short read still answers
    // kResultOk: with 12 bytes, position 8 and 8 requested, 4 are copied.
    const int64 available = std::max<int64>(static_cast<int64>(bytes.size()) - position, 0);
    const int64 n = std::min<int64>(numBytes, available);
    if (n > 0)
        std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(n));
    position += n;
    if (numBytesRead)
        *numBytesRead = static_cast<int32>(n);
    return kResultOk;
}

tresult PLUGIN_API TestStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
    ++writes;
    if (numBytesWritten)
        *numBytesWritten = 0;
    if (writes == failWrite || numBytes < 0)
        return kResultFalse;
    // Writing inside the contents overwrites and keeps the tail; writing past the end grows the
    // vector, and any gap left by a seek becomes zeros.
    const auto end = static_cast<size_t>(position + numBytes);
    if (bytes.size() < end)
        bytes.resize(end);
    if (numBytes > 0)
        std::memcpy(bytes.data() + position, buffer, static_cast<size_t>(numBytes));
    position += numBytes;
    if (numBytesWritten)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult PLUGIN_API TestStream::seek(int64 pos, int32 mode, int64* result) {
    ++seeks;
    int64 base = 0;
    if (mode == kIBSeekCur)
        base = position;
    else if (mode == kIBSeekEnd)
        base = static_cast<int64>(bytes.size());
    // A target before the start is refused and the old position stays, while one past the end is
    // accepted. A mode other than current or end counts from the start.
    if (base + pos < 0)
        return kResultFalse;
    position = base + pos;
    if (result)
        *result = position;
    return kResultOk;
}

tresult PLUGIN_API TestStream::tell(int64* pos) {
    ++tells;
    if (!pos)
        return kInvalidArgument;
    *pos = position;
    return kResultOk;
}

tresult PLUGIN_API TestStream::queryInterface(const TUID iid, void** obj) {
    return AnswerOnly<IBStream>(this, iid, obj);
}

std::vector<uint8_t> DoubleLE(double v) {
    uint64_t bits;
    // Shifting the copied bit pattern puts the lowest byte first whatever the machine's byte
    // order: 1.0 gives six zero bytes, then F0 3F.
    std::memcpy(&bits, &v, sizeof bits);
    std::vector<uint8_t> out(8);
    for (int i = 0; i < 8; ++i)
        out[static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (8 * i));
    return out;
}

std::vector<uint8_t> Int32LE(int32_t v) {
    // Going through unsigned keeps the shifts free of sign extension: -2 gives FE FF FF FF.
    const auto u = static_cast<uint32_t>(v);
    std::vector<uint8_t> out(4);
    for (int i = 0; i < 4; ++i)
        out[static_cast<size_t>(i)] = static_cast<uint8_t>(u >> (8 * i));
    return out;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

double DoubleFromLE(const uint8_t* p) {
    uint64_t bits = 0;
    // Starts at the highest byte, so that p[0] ends up in the lowest bits.
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

int32_t Int32FromLE(const uint8_t* p) {
    uint32_t u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | p[i];
    return static_cast<int32_t>(u);
}

} // namespace testhost
