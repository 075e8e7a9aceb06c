#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "framework/graphics/LICE.h"
#include "framework/graphics/PngDecode.h"

// Decodes arbitrary bytes as a PNG file. The chunk checksums are recomputed before decoding, so
// mutations reach the decoder's handling of the image data instead of stopping at a CRC error.
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t ReadBE32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void WriteBE32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// What the file says about itself, for the checks on the decoded result.
struct Header {
    bool valid = false;
    uint32_t width = 0, height = 0;
    int colorType = -1;
    bool transparency = false;
};

Header FixChecksums(std::vector<uint8_t>& png) {
    Header header;
    if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0)
        return header;
    size_t pos = 8;
    while (pos + 12 <= png.size()) {
        const uint32_t length = ReadBE32(&png[pos]);
        if (length > png.size() - pos - 12)
            break;
        const uint8_t* type = &png[pos + 4];
        if (!header.valid && std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
            header.valid = true;
            header.width = ReadBE32(&png[pos + 8]);
            header.height = ReadBE32(&png[pos + 12]);
            header.colorType = png[pos + 17];
        }
        if (std::memcmp(type, "tRNS", 4) == 0)
            header.transparency = true;
        const uLong crc = crc32(0, type, static_cast<uInt>(length + 4));
        WriteBE32(&png[pos + 8 + length], static_cast<uint32_t>(crc));
        pos += 12 + length;
    }
    return header;
}

// The decoder reads a path; an in-memory file keeps the disk out of the loop.
const std::string& ImagePath(int* fd) {
    static int memfd = -1;
    static std::string path;
    if (memfd < 0) {
        memfd = memfd_create("sorvel-fuzz-png", 0);
        if (memfd < 0)
            std::abort();
        path = "/proc/self/fd/" + std::to_string(memfd);
    }
    *fd = memfd;
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> png(data, data + size);
    const Header header = FixChecksums(png);

    int fd = -1;
    const std::string& path = ImagePath(&fd);
    if (ftruncate(fd, 0) != 0 ||
        (!png.empty() && pwrite(fd, png.data(), png.size(), 0) != static_cast<ssize_t>(png.size())))
        std::abort();

    std::unique_ptr<LICE_IBitmap> bm(LICE_LoadPNG(path.c_str()));
    if (!bm)
        return 0;
    FUZZ_CHECK(header.valid);
    const int w = bm->getWidth(), h = bm->getHeight();
    FUZZ_CHECK(static_cast<uint32_t>(w) == header.width);
    FUZZ_CHECK(static_cast<uint32_t>(h) == header.height);
    FUZZ_CHECK(bm->getRowSpan() >= w);
    if (w == 0 || h == 0)
        return 0;
    FUZZ_CHECK(bm->getBits() != nullptr);
    // Without an alpha channel or a tRNS chunk every pixel is opaque.
    const bool opaque = (header.colorType == 0 || header.colorType == 2 || header.colorType == 3) &&
                        !header.transparency;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = bm->getBits() + static_cast<size_t>(y) * bm->getRowSpan() * 4;
        for (int x = 0; x < w; ++x)
            FUZZ_CHECK(!opaque || row[x * 4] == 255);
    }
    return 0;
}
