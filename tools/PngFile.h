#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// Writes 8-bit RGB (channels 3) or RGBA (channels 4) rows at the strongest zlib level.
// Throws std::runtime_error on failure.
void writePng(const std::string& path, int width, int height, int channels,
              const std::vector<uint8_t>& pixels);

} // namespace art
