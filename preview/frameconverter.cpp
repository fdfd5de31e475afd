#include "preview/frameconverter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

// The full-range ("J") formats MJPEG decodes to, as their plain formats:
// swscale then takes the range from the colour details set below.
AVPixelFormat withoutFullRangeAlias(AVPixelFormat format, bool* fullRange)
{
    *fullRange = true;
    switch (format) {
    case AV_PIX_FMT_YUVJ420P: return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: return AV_PIX_FMT_YUV440P;
    default: *fullRange = false; return format;
    }
}

}  // namespace

FrameConverter::~FrameConverter()
{
    sws_freeContext(m_scaler);
}

QImage FrameConverter::convert(const AVFrame& frame, const QSize& fitInto)
{
    const QSize source(frame.width, frame.height);
    if (source.isEmpty() || fitInto.isEmpty())
        return QImage();
    const QSize target = source.scaled(fitInto, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));

    if (!prepareScaler(source, AVPixelFormat(frame.format), target))
        return QImage();

    QImage image(target, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    uint8_t* const planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(m_scaler, frame.data, frame.linesize, 0, frame.height, planes, strides) <= 0)
        return QImage();
    return image;
}

bool FrameConverter::prepareScaler(const QSize& source, int format, const QSize& target)
{
    if (m_scaler && source == m_source && format == m_format && target == m_target)
        return true;
    sws_freeContext(m_scaler);
    bool fullRange = false;
    const AVPixelFormat plain = withoutFullRangeAlias(AVPixelFormat(format), &fullRange);
    m_scaler = sws_getContext(source.width(), source.height(), plain, target.width(), target.height(),
                              AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return false;
    if (fullRange) {
        const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
        sws_setColorspaceDetails(m_scaler, coefficients, 1, coefficients, 1, 0, 1 << 16, 1 << 16);
    }
    m_source = source;
    m_format = format;
    m_target = target;
    return true;
}

int FrameConverter::lowresFor(const QSize& source, const QSize& display, int maxLowres)
{
    int lowres = 0;
    while (lowres < maxLowres && (source.width() >> (lowres + 1)) >= display.width() &&
           (source.height() >> (lowres + 1)) >= display.height())
        ++lowres;
    return lowres;
}
