#pragma once

#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>

struct AVFrame;

// Decodes a camera's JPEG pictures with libjpeg-turbo, no larger than they
// are shown: of libjpeg-turbo's quick scaling factors (1/8, 1/4, 1/2, 1)
// the smallest whose picture still covers the display size, straight to
// planar YUV (no
// conversion to RGB: the preview's own steps scale and convert). The frame
// it fills is its own and is written again by the next picture.
// One thread at a time.
class JpegDecoder {
public:
    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // The picture in `jpeg` decoded for `display`; null when libjpeg-turbo
    // refuses it (error() says why), the caller then decodes it otherwise.
    // A picture with a recoverable fault (a camera's trailing bytes, a cut
    // scan) counts as decoded, as other decoders show it.
    const AVFrame* decode(const std::uint8_t* jpeg, std::size_t size, const QSize& display);
    QString error() const { return m_error; }

    // The decoded size of the last picture and its scaling factor, as
    // "num/8".
    QSize decodedSize() const { return m_decoded; }
    int scaleEighths() const { return m_eighths; }

    // The smallest quick scaling factor, in eighths (1, 2, 4 or 8), at
    // which `source` still covers `display` in both directions; 8 when none
    // smaller does.
    static int eighthsFor(const QSize& source, const QSize& display);

private:
    void refused();
    bool prepareFrame(const QSize& size, int format);

    void* m_handle = nullptr;  // tjhandle
    AVFrame* m_frame = nullptr;
    QSize m_decoded;
    int m_eighths = 8;
    QString m_error;
};
