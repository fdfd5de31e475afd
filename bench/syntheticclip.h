#pragma once

#include <QByteArray>
#include <QList>

// A 1920 x 1080 MJPEG clip of a moving synthetic picture, as a camera sends
// it: one 4:2:2 JPEG per frame at a camera's usual quality.
namespace SyntheticClip {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The frames; empty when FFmpeg's MJPEG encoder is missing (logged).
QList<QByteArray> make(int frames);

}  // namespace SyntheticClip
