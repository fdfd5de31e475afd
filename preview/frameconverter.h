#pragma once

#include <QImage>
#include <QSize>

struct AVFrame;
struct SwsContext;

// Turns decoded pictures into the image the preview label paints: scaled to
// fit the label (keeping the aspect ratio) and converted to 32-bit RGB in
// one pass, straight into the image's own pixels.
class FrameConverter {
public:
    FrameConverter() = default;
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // A null image when the picture cannot be converted or `fitInto` is empty.
    QImage convert(const AVFrame& frame, const QSize& fitInto);

    // The largest power-of-two reduction (FFmpeg's lowres, 0 to `maxLowres`)
    // at which a picture of `source` still covers `display` in both directions.
    static int lowresFor(const QSize& source, const QSize& display, int maxLowres);

private:
    // Keeps the scaler while the picture's size and format and the target stay.
    bool prepareScaler(const QSize& source, int format, const QSize& target);

    SwsContext* m_scaler = nullptr;
    QSize m_source;
    int m_format = -1;
    QSize m_target;
};
