#include "frame_payload.h"

#include <cstdio>
#include <cstring>

namespace rig {

namespace {

constexpr uint8_t kHeaderEndOfHeader = 0x80;
constexpr uint8_t kHeaderEndOfFrame = 0x02;
constexpr uint8_t kHeaderFrameId = 0x01;
constexpr size_t kCommentLength = 997;  // makes a 1007-byte payload: 15 full packets and a short one

} // namespace

std::vector<uint8_t> framePayload(unsigned long number)
{
    std::vector<uint8_t> p;
    p.reserve(2 + 2 + 4 + kCommentLength + 2);
    p.push_back(2);
    p.push_back(uint8_t(kHeaderEndOfHeader | kHeaderEndOfFrame | (number & 1 ? kHeaderFrameId : 0)));
    p.insert(p.end(), {0xFF, 0xD8});                       // start of image
    p.insert(p.end(), {0xFF, 0xFE, uint8_t((kCommentLength + 2) >> 8), uint8_t(kCommentLength + 2)});
    char text[kCommentLength + 1];
    std::memset(text, ' ', sizeof text);
    const int n = std::snprintf(text, sizeof text, "%s%lu", kFrameCommentPrefix, number);
    text[n] = ' ';
    p.insert(p.end(), text, text + kCommentLength);
    p.insert(p.end(), {0xFF, 0xD9});                       // end of image
    return p;
}

} // namespace rig
