#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace fuzz {

// Reads typed values from the front of a fuzzer input; once the bytes run out every read gives
// zero, so any input decodes to some sequence of operations.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

    bool Empty() const { return mPos >= mSize; }
    size_t Remaining() const { return mSize - mPos; }

    template <class T> T Raw() {
        static_assert(std::is_trivially_copyable_v<T>);
        T v{};
        const size_t n = Remaining() < sizeof(T) ? Remaining() : sizeof(T);
        std::memcpy(&v, mData + mPos, n);
        mPos += n;
        return v;
    }

    uint8_t Byte() { return Raw<uint8_t>(); }
    bool Bool() { return (Byte() & 1) != 0; }

    // A value in [lo, hi], from as few bytes as the span needs.
    template <class T> T Range(T lo, T hi) {
        static_assert(std::is_integral_v<T>);
        using U = std::make_unsigned_t<T>;
        const uint64_t span = static_cast<U>(static_cast<U>(hi) - static_cast<U>(lo));
        uint64_t r = 0;
        if (span < 0x100)
            r = Raw<uint8_t>();
        else if (span < 0x10000)
            r = Raw<uint16_t>();
        else if (span < 0x100000000)
            r = Raw<uint32_t>();
        else
            r = Raw<uint64_t>();
        if (span != UINT64_MAX)
            r %= span + 1;
        return static_cast<T>(static_cast<U>(static_cast<U>(lo) + static_cast<U>(r)));
    }

    // One of the listed values.
    template <class T, size_t N> T Pick(const T (&values)[N]) {
        return values[Range<size_t>(0, N - 1)];
    }

    // Mostly a value a host would send, sometimes any bit pattern at all.
    double Value() {
        static const double kValues[] = {0.0,
                                         1.0,
                                         0.5,
                                         0.25,
                                         0.75,
                                         -0.5,
                                         1.5,
                                         std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::denorm_min(),
                                         std::numeric_limits<double>::max(),
                                         -0.0};
        const uint8_t how = Byte();
        if (how < 128)
            return (how & 127) / 127.0;
        if (how < 192)
            return Pick(kValues);
        return Raw<double>();
    }

    const uint8_t* Rest(size_t* size) {
        *size = Remaining();
        const uint8_t* p = mData + mPos;
        mPos = mSize;
        return p;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

// Stops the fuzzer with a report when a property of the system does not hold.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::fuzz::Fail(#cond, __FILE__, __LINE__);                                               \
    } while (0)

[[noreturn]] void Fail(const char* what, const char* file, int line);

} // namespace fuzz
