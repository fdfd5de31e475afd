// A baseline JPEG of one flat colour, written without a JPEG library: every
// 8x8 block carries only its DC value and an end of block, so a 1080p
// picture is about 33 kB and takes no time to write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rig {

struct YCbCr {
    uint8_t y;
    uint8_t cb;
    uint8_t cr;
};

// 4:2:0 sampling, a quantisation table of ones (the decoded samples are
// exactly `colour`) and the standard Huffman tables; `comment` goes into a
// COM segment right after the start of image.
std::vector<uint8_t> flatJpeg(uint16_t width, uint16_t height, YCbCr colour, const std::string &comment);

} // namespace rig
