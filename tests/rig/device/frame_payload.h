// The video payloads of the bulk stream: one payload per frame, a two-byte UVC
// payload header and a small JPEG (start and end of image around a comment
// that counts the frames).
#pragma once

#include <cstdint>
#include <vector>

namespace rig {

// The text before the frame number in each frame's JPEG comment.
constexpr char kFrameCommentPrefix[] = "oria rig frame ";

// The payload of frame `number`; its length is never a multiple of a bulk
// packet size, so every payload ends with a short packet.
std::vector<uint8_t> framePayload(unsigned long number);

} // namespace rig
