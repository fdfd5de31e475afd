#include "preview/frameconverter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

// swscale's SIMD conversion to RGB (FFmpeg 5.1, x86) writes whole groups of
// pixels: on rows not padded to 64 bytes it writes past a row's end, over
// the end of the image on the last one, or leaves the last pixels unset.
const int kRgbRowAlignment = 64;

// Averages the source pixels each target pixel covers: smooth on the usual
// small reductions (960 to 800 wide), a little cheaper than bilinear.
const int kScaleFlags = SWS_AREA;

// The full-range ("J") formats older decoders give, as their plain formats:
// swscale then takes the range from the colour details set below. Being one
// of them says the picture is full range when the frame does not say it.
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

// The frame's own colour range where it gives one, else what its format says.
bool isFullRange(const AVFrame& frame, bool aliasSaysFull)
{
    if (frame.color_range == AVCOL_RANGE_JPEG)
        return true;
    if (frame.color_range == AVCOL_RANGE_MPEG)
        return false;
    return aliasSaysFull;
}

// Both sides keep the picture's range: the scaler leaves the values as they
// are, the conversion to RGB reads them in that range.
SwsContext* scalerBetween(const QSize& from, AVPixelFormat fromFormat, const QSize& to, AVPixelFormat toFormat,
                          bool fullRange)
{
    SwsContext* scaler = sws_getContext(from.width(), from.height(), fromFormat, to.width(), to.height(), toFormat,
                                        kScaleFlags, nullptr, nullptr, nullptr);
    if (scaler && fullRange) {
        const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
        sws_setColorspaceDetails(scaler, coefficients, 1, coefficients, 1, 0, 1 << 16, 1 << 16);
    }
    return scaler;
}

// A picture fitted into the label whose size differs from the label's only
// by the rounding of the aspect ratio (1920 x 1080 into 1118 x 628 gives
// 1116 x 628) is stretched by those pixels to fill the label: otherwise a
// strip of the window behind stays uncovered and is painted with every
// frame.
bool differsByRounding(const QSize& fitted, const QSize& label)
{
    const auto near = [](int a, int b) { return qAbs(a - b) <= 1 + b / 100; };
    return near(fitted.width(), label.width()) && near(fitted.height(), label.height());
}

}  // namespace

FrameConverter::FrameConverter()
    : m_images(kRgbRowAlignment)
{
}

FrameConverter::~FrameConverter()
{
    release();
}

QImage FrameConverter::convert(const AVFrame& frame, const QSize& fitInto)
{
    const QSize source(frame.width, frame.height);
    if (source.isEmpty() || fitInto.isEmpty())
        return QImage();
    const QSize fitted = source.scaled(fitInto, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QSize target = differsByRounding(fitted, fitInto) ? fitInto : fitted;

    if (!prepare(frame, target))
        return QImage();

    const std::uint8_t* const* yuv = frame.data;
    const int* yuvStrides = frame.linesize;
    if (m_scaler) {
        if (sws_scale(m_scaler, frame.data, frame.linesize, 0, frame.height, m_planes, m_planeStrides) <= 0)
            return QImage();
        yuv = m_planes;
        yuvStrides = m_planeStrides;
    }
    QImage& image = m_images.take(target, QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    std::uint8_t* const rgb[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int rgbStrides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(m_toRgb, yuv, yuvStrides, 0, target.height(), rgb, rgbStrides) <= 0)
        return QImage();
    return image;
}

bool FrameConverter::prepare(const AVFrame& frame, const QSize& target)
{
    const QSize source(frame.width, frame.height);
    bool aliasSaysFull = false;
    const AVPixelFormat plain = withoutFullRangeAlias(AVPixelFormat(frame.format), &aliasSaysFull);
    const bool fullRange = isFullRange(frame, aliasSaysFull);
    if (m_toRgb && source == m_source && frame.format == m_format && fullRange == m_fullRange && target == m_target)
        return true;
    release();
    AVPixelFormat rgbFrom = plain;
    if (source != target) {
        rgbFrom = AV_PIX_FMT_YUV420P;
        m_scaler = scalerBetween(source, plain, target, rgbFrom, fullRange);
        if (!m_scaler || av_image_alloc(m_planes, m_planeStrides, target.width(), target.height(), rgbFrom, 64) < 0)
            return false;
    }
    m_toRgb = scalerBetween(target, rgbFrom, target, AV_PIX_FMT_BGRA, fullRange);
    if (!m_toRgb)
        return false;
    m_source = source;
    m_format = frame.format;
    m_fullRange = fullRange;
    m_target = target;
    return true;
}

void FrameConverter::release()
{
    sws_freeContext(m_scaler);
    sws_freeContext(m_toRgb);
    av_freep(&m_planes[0]);
    m_scaler = nullptr;
    m_toRgb = nullptr;
}
