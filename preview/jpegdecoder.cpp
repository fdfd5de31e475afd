#include "preview/jpegdecoder.h"

#include <turbojpeg.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

// The planar YUV layout of each of libjpeg-turbo's subsamplings, full range
// as JPEG's always is; none for those the preview does not convert.
AVPixelFormat formatOf(int subsampling)
{
    switch (subsampling) {
    case TJSAMP_444: return AV_PIX_FMT_YUVJ444P;
    case TJSAMP_422: return AV_PIX_FMT_YUVJ422P;
    case TJSAMP_420: return AV_PIX_FMT_YUVJ420P;
    case TJSAMP_440: return AV_PIX_FMT_YUVJ440P;
    case TJSAMP_411: return AV_PIX_FMT_YUVJ411P;
    case TJSAMP_GRAY: return AV_PIX_FMT_GRAY8;
    default: return AV_PIX_FMT_NONE;
    }
}

int scaled(int dimension, int eighths)
{
    return TJSCALED(dimension, (tjscalingfactor{eighths, 8}));
}

}  // namespace

JpegDecoder::JpegDecoder()
    : m_handle(tjInitDecompress())
    , m_frame(av_frame_alloc())
{
}

JpegDecoder::~JpegDecoder()
{
    if (m_handle)
        tjDestroy(m_handle);
    av_frame_free(&m_frame);
}

// Of libjpeg-turbo's factors M/8, only 1/8, 2/8, 4/8 and 8/8: the others
// (3/8, 5/8 to 7/8) go through slower inverse transforms and cost more than
// the next of these (on a 1920 x 1080 4:2:2 picture, x86-64, libjpeg-turbo
// 2.1: 3/8 2.7 ms against 2.5 ms at 4/8; 5/8 4.5, 6/8 5.1, 7/8 8.3 ms
// against 3.4 ms at 8/8).
int JpegDecoder::eighthsFor(const QSize& source, const QSize& display)
{
    for (int eighths = 1; eighths < 8; eighths *= 2)
        if (scaled(source.width(), eighths) >= display.width() && scaled(source.height(), eighths) >= display.height())
            return eighths;
    return 8;
}

const AVFrame* JpegDecoder::decode(const std::uint8_t* jpeg, std::size_t size, const QSize& display)
{
    m_error.clear();
    if (!m_handle || !m_frame) {
        m_error = QStringLiteral("no memory for the decoder");
        return nullptr;
    }
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(m_handle, jpeg, static_cast<unsigned long>(size), &width, &height, &subsampling,
                            &colourspace) != 0 ||
        width <= 0 || height <= 0) {
        refused();
        return nullptr;
    }
    const AVPixelFormat format = formatOf(subsampling);
    if (format == AV_PIX_FMT_NONE || colourspace == TJCS_CMYK || colourspace == TJCS_YCCK) {
        m_error = QStringLiteral("a picture without a YUV layout (subsampling %1, colour space %2)")
                      .arg(subsampling)
                      .arg(colourspace);
        return nullptr;
    }
    const int eighths = eighthsFor(QSize(width, height), display);
    const QSize decoded(scaled(width, eighths), scaled(height, eighths));
    if (!prepareFrame(decoded, format)) {
        m_error = QStringLiteral("no memory for a %1x%2 picture").arg(decoded.width()).arg(decoded.height());
        return nullptr;
    }
    // A warning (corrupt data that the decoder got past) still leaves a whole
    // picture; only a fatal error leaves none. The accurate inverse
    // transform: the fast one (TJFLAG_FASTDCT) saves 0.4 of 3.7 ms at full
    // size but shifts saturated colours by up to 29 levels (red at quality
    // 95, 4:2:0, whose chroma is transformed whole at half size too).
    if (tjDecompressToYUVPlanes(m_handle, jpeg, static_cast<unsigned long>(size), m_frame->data, decoded.width(),
                                m_frame->linesize, decoded.height(), 0) != 0 &&
        tjGetErrorCode(m_handle) != TJERR_WARNING) {
        refused();
        return nullptr;
    }
    m_decoded = decoded;
    m_eighths = eighths;
    return m_frame;
}

// libjpeg-turbo 2.1's decompressor reads the next picture's header wrong
// after a picture it gave up on (a size of 0 x 0): a fresh one takes over.
void JpegDecoder::refused()
{
    m_error = QString::fromLocal8Bit(tjGetErrorStr2(m_handle));
    if (m_error.isEmpty())
        m_error = QStringLiteral("no picture size");
    tjDestroy(m_handle);
    m_handle = tjInitDecompress();
}

// The frame's planes are kept while the size and layout stay. libjpeg-turbo
// writes whole chroma pairs (a luma row or column past an odd size);
// FFmpeg's buffers are padded well beyond that (rows to a multiple of 32).
bool JpegDecoder::prepareFrame(const QSize& size, int format)
{
    if (m_frame->data[0] && m_frame->width == size.width() && m_frame->height == size.height() &&
        m_frame->format == format)
        return true;
    av_frame_unref(m_frame);
    m_frame->width = size.width();
    m_frame->height = size.height();
    m_frame->format = format;
    m_frame->color_range = AVCOL_RANGE_JPEG;
    return av_frame_get_buffer(m_frame, 64) == 0;
}
