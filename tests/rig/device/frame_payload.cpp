/*
 * Produces the numbered test frames. frameJpeg renders frame n as a flat JPEG whose luma depends
 * on n modulo kFrameColourCount, framePayloads cuts it into UVC bulk payloads, and
 * frameColourIndex maps a decoded RGB pixel back to that index.
 */
#include "frame_payload.h"

#include "uvc_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace rig {

namespace {

constexpr uint8_t kHeaderEndOfHeader = 0x80;
constexpr uint8_t kHeaderEndOfFrame = 0x02;
constexpr uint8_t kHeaderFrameId = 0x01;
constexpr size_t kHeaderSize = 2;
// One byte under the largest payload, so a full payload is odd too.
constexpr size_t kPayloadDataSize = kMaxPayloadSize - 1 - kHeaderSize;
constexpr int kColourTolerance = 3;

// The JPEG (JFIF) conversion to RGB, clamped to 0..255.
int channel(double value)
{
    return std::clamp(int(std::lround(value)), 0, 255);
}

} // namespace

YCbCr frameColour(unsigned long number)
{
    // Luma steps by 8 from 64, so index 15 gives 184.
    return {uint8_t(64 + 8 * (number % kFrameColourCount)), 96, 160};
}

int frameColourIndex(uint8_t red, uint8_t green, uint8_t blue)
{
    for (int index = 0; index < kFrameColourCount; ++index) {
        const YCbCr c = frameColour(index);
        // Chroma is centred on 128; for index 0 (y 64, cb -32, cr +32) the expected pixel is R
        // 109, G 52, B 7.
        const double y = c.y, cb = c.cb - 128.0, cr = c.cr - 128.0;
        const int expected[3] = {channel(y + 1.402 * cr), channel(y - 0.344136 * cb - 0.714136 * cr),
                                 channel(y + 1.772 * cb)};
        const int seen[3] = {red, green, blue};
        bool close = true;
        for (int i = 0; i < 3; ++i)
            close = close && std::abs(seen[i] - expected[i]) <= kColourTolerance;
        if (close)
            return index;
    }
    return -1;
}

std::vector<uint8_t> frameJpeg(unsigned long number)
{
    std::string comment = kFrameCommentPrefix + std::to_string(number);
    std::vector<uint8_t> jpeg = flatJpeg(kFrameWidth, kFrameHeight, frameColour(number), comment);
    // Only the comment grows, so the rebuilt JPEG is exactly one byte longer, and therefore odd.
    if (jpeg.size() % 2 == 0) {
        // One more byte of comment makes the last payload odd as well.
        comment += ' ';
        jpeg = flatJpeg(kFrameWidth, kFrameHeight, frameColour(number), comment);
    }
    return jpeg;
}

std::vector<std::vector<uint8_t>> framePayloads(unsigned long number)
{
    const std::vector<uint8_t> jpeg = frameJpeg(number);
    // Odd frame numbers set the frame id bit, so it alternates between consecutive frames.
    const uint8_t frameId = number & 1 ? kHeaderFrameId : 0;
    std::vector<std::vector<uint8_t>> payloads;
    // Every payload except possibly the last carries kPayloadDataSize JPEG bytes; the last one is
    // flagged end of frame.
    for (size_t at = 0; at < jpeg.size(); at += kPayloadDataSize) {
        const size_t end = std::min(jpeg.size(), at + kPayloadDataSize);
        const uint8_t flags = kHeaderEndOfHeader | frameId | (end == jpeg.size() ? kHeaderEndOfFrame : 0);
        std::vector<uint8_t> payload{uint8_t(kHeaderSize), flags};
        payload.insert(payload.end(), jpeg.begin() + at, jpeg.begin() + end);
        payloads.push_back(std::move(payload));
    }
    return payloads;
}

} // namespace rig
