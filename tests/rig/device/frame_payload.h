// The frames of the bulk stream: each a flat 1920x1080 JPEG whose comment
// counts the frames and whose colour shows the count modulo 16, cut into
// payloads that each start with a two-byte UVC payload header.
#pragma once

#include "flat_jpeg.h"

#include <cstdint>
#include <vector>

namespace rig {

// The text before the frame number in each frame's JPEG comment.
constexpr char kFrameCommentPrefix[] = "oria rig frame ";
// How many colours the frames step through, one per frame.
constexpr int kFrameColourCount = 16;

// The colour of frame `number`: the luma steps with the number, the chroma
// stays, so every colour is a distinct picture and none is clipped in RGB.
YCbCr frameColour(unsigned long number);

// The frame number modulo kFrameColourCount that a decoded pixel shows, or -1
// when it is no frame's colour (each channel within 3 of the expected value).
int frameColourIndex(uint8_t red, uint8_t green, uint8_t blue);

// Frame `number` as a JPEG; its length is odd (see framePayloads).
std::vector<uint8_t> frameJpeg(unsigned long number);

// Frame `number` as the camera sends it: payloads of at most kMaxPayloadSize
// bytes, all of odd length so each ends with a short packet, the frame id
// toggling from frame to frame and the end of frame set on the last payload.
std::vector<std::vector<uint8_t>> framePayloads(unsigned long number);

} // namespace rig
