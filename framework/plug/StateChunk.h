/*
 * Packs doubles into a byte vector and reads them back by position: writes append at the end, and
 * a reader passes the position each GetDouble returns to the next call.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

// Growable byte buffer for the parameter block; values are stored little-endian.
class StateChunk {
public:
    int Size() const { return static_cast<int>(mBytes.size()); }
    // The pointer holds only until the buffer grows or is resized.
    const uint8_t* GetBytes() const { return mBytes.data(); }
    uint8_t* GetBytes() { return mBytes.data(); }
    bool Resize(int size) {
        if (size < 0)
            return false;
        mBytes.resize(static_cast<size_t>(size));
        return true;
    }
    void Clear() { mBytes.clear(); }

    bool PutBytes(const void* data, int size) {
        const auto* p = static_cast<const uint8_t*>(data);
        try {
            mBytes.insert(mBytes.end(), p, p + size);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    bool PutDouble(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        uint8_t b[8];
        // Byte 0 takes the lowest bits whatever the machine's own order: 1.0 has the bits
        // 0x3FF0000000000000 and is stored as 00 00 00 00 00 00 F0 3F.
        for (int i = 0; i < 8; ++i)
            b[i] = static_cast<uint8_t>(bits >> (8 * i));
        return PutBytes(b, 8);
    }
    // Returns the position after the value, or -1 when fewer than 8 bytes remain.
    int GetDouble(double* v, int pos) const {
        // With 16 bytes stored, position 8 still works (8 + 8 = 16) and position 9 gives -1.
        if (pos < 0 || pos + 8 > Size())
            return -1;
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= static_cast<uint64_t>(mBytes[static_cast<size_t>(pos + i)]) << (8 * i);
        std::memcpy(v, &bits, sizeof bits);
        return pos + 8;
    }

private:
    std::vector<uint8_t> mBytes;
};
