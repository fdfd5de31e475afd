#include "platform/multipartjpeg.h"

namespace MultipartJpeg {

QByteArray part(const QByteArray& jpeg)
{
    // FFmpeg's input needs the type; with the length it reads the JPEG in
    // one piece instead of searching for the next boundary.
    const QByteArray headers = "--oriaframe\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                               QByteArray::number(jpeg.size()) + "\r\n\r\n";
    QByteArray part;
    part.reserve(headers.size() + jpeg.size() + 2);
    part.append(headers).append(jpeg).append("\r\n");
    return part;
}

}  // namespace MultipartJpeg
