#pragma once

#include <QByteArray>

// The byte stream a PreviewByteSource delivers: each JPEG one part of a
// multipart stream that states the part's length, read by FFmpeg's "mpjpeg"
// input. That input takes each picture whole, as a camera's capture driver
// hands it over, where the raw "mjpeg" input's parser would scan every byte
// for the JPEG markers. The input looks at the stream's first line and reads
// it again, so a source's first read must hold that line (13 bytes).
namespace MultipartJpeg {

// The FFmpeg input format that reads the stream.
constexpr char kInputFormat[] = "mpjpeg";

// One picture as a part of the stream: boundary, headers, the JPEG.
QByteArray part(const QByteArray& jpeg);

}  // namespace MultipartJpeg
