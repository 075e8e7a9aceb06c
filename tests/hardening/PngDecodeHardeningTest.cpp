#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/graphics/LICE.h"
#include "framework/graphics/PngDecode.h"

namespace {

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBE32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBE32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A valid header for an 8-bit RGBA image of w x h pixels, then one compressed row and the end.
std::vector<uint8_t> TruncatedPng(uint32_t w, uint32_t h) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    PutBE32(ihdr, w);
    PutBE32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    PutChunk(png, "IHDR", ihdr);
    std::vector<uint8_t> row(1 + 4 * static_cast<size_t>(w), 0);
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(row.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    compress(packed.data(), &packedSize, row.data(), static_cast<uLong>(row.size()));
    packed.resize(packedSize);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

// A file of a few hundred bytes that claims 16384 x 16384 pixels must not make the decoder touch
// a gigabyte before libpng reports the missing rows. The decode runs in a child process so that
// a regression cannot take the test runner down with it.
TEST(PngDecodeHardening, HugeDimensionsAreRefusedBeforeAllocating) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("sorvel-huge-" + std::to_string(getpid()) + ".png"))
                                 .string();
    const std::vector<uint8_t> png = TruncatedPng(16384, 16384);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(png.data(), 1, png.size(), f), png.size());
    std::fclose(f);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LICE_IBitmap* bm = LICE_LoadPNG(path.c_str());
        const bool refused = bm == nullptr;
        delete bm;
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    std::remove(path.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the truncated image was decoded";
    EXPECT_LT(usage.ru_maxrss, 256L * 1024) << "peak resident kilobytes of the decode";
}

} // namespace
