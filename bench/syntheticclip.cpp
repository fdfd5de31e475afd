/*
 * Builds a benchmark clip of MJPEG frames. drawFrame paints a 1920 x 1080 RGB32 picture that
 * depends only on the frame number. make converts each picture to full-range 4:2:2 YUV with
 * swscale and encodes it with FFmpeg's MJPEG encoder at a fixed quantiser. One encoder context,
 * frame, packet and scaler are set up once, reused for every frame and freed at the end. The
 * context's fields must be set before avcodec_open2, and the frame's format and size before
 * av_frame_get_buffer. Any setup failure yields an empty list.
 */
#include "bench/syntheticclip.h"

#include <QDebug>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace SyntheticClip {

namespace {

// Quantiser scale 3 of FFmpeg's MJPEG encoder: about JPEG quality 90, what
// conference cameras send at 1080p.
const int kQuantiser = 3;

// A room-like picture: gradient, a fine texture (so that the JPEG is not
// trivially small) and shapes that move from frame to frame.
QImage drawFrame(int number)
{
    // RGB32 keeps each pixel as 0xffRRGGBB in a native 32-bit word, which a little-endian machine
    // stores as B, G, R, A bytes; that is why the scaler below reads AV_PIX_FMT_BGRA.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient wall(0, 0, 0, kHeight);
    wall.setColorAt(0, QColor(60, 100, 150));
    wall.setColorAt(1, QColor(210, 190, 160));
    painter.fillRect(image.rect(), wall);
    painter.setPen(QColor(255, 255, 255, 40));
    // The first line starts at (number * 3) % 16, so the texture shifts 3 pixels a frame and wraps
    // every 16: frame 5 starts at 15, frame 6 at 2.
    for (int x = (number * 3) % 16; x < kWidth; x += 16)
        painter.drawLine(x, 0, x - 200, kHeight);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i) {
        // The phase advances 0.05 radians a frame, and each disc is offset by 1 radian. x = 960 +
        // sin(phase) * 800 stays within 160 to 1760. The last disc (i = 11) centres at y 970 ± 40,
        // inside the 1080 rows.
        const double phase = number * 0.05 + i;
        // The hue turns one degree a frame and 30 degrees per disc, wrapping at 360: i = 2 at
        // frame 400 gives (60 + 400) % 360 = 100.
        painter.setBrush(QColor::fromHsv((i * 30 + number) % 360, 180, 220));
        painter.drawEllipse(QPointF(kWidth / 2 + std::sin(phase) * 800, 200 + i * 70 + std::cos(phase) * 40), 90, 90);
    }
    painter.setPen(Qt::black);
    QFont font;
    font.setPixelSize(80);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, kWidth, 200), Qt::AlignCenter, QStringLiteral("frame %1").arg(number));
    return image;
}

}  // namespace

QList<QByteArray> make(int frames)
{
    QList<QByteArray> clip;
    // Without the encoder, or when its context cannot be allocated, the warning is logged and the
    // list stays empty.
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* context = encoder ? avcodec_alloc_context3(encoder) : nullptr;
    if (!context) {
        qWarning() << "no MJPEG encoder";
        return clip;
    }
    context->width = kWidth;
    context->height = kHeight;
    context->pix_fmt = AV_PIX_FMT_YUVJ422P;
    context->time_base = {1, 30};
    context->flags |= AV_CODEC_FLAG_QSCALE;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* toYuv = sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGRA, kWidth, kHeight, AV_PIX_FMT_YUVJ422P,
                                       SWS_BICUBIC, nullptr, nullptr, nullptr);
    frame->format = context->pix_fmt;
    frame->width = kWidth;
    frame->height = kHeight;
    // Each of the three must succeed, or no frame is encoded. Every pointer is still freed below.
    if (avcodec_open2(context, encoder, nullptr) == 0 && av_frame_get_buffer(frame, 0) == 0 && toYuv) {
        for (int number = 0; number < frames; ++number) {
            const QImage image = drawFrame(number);
            const uint8_t* source[1] = {image.constBits()};
            const int stride[1] = {int(image.bytesPerLine())};
            // Makes sure the encoder holds no reference to the buffer before swscale overwrites it
            // for the next frame.
            av_frame_make_writable(frame);
            sws_scale(toYuv, source, stride, 0, kHeight, frame->data, frame->linesize);
            frame->pts = number;
            // FF_QP2LAMBDA turns the quantiser into the lambda scale the quality field uses.
            frame->quality = FF_QP2LAMBDA * kQuantiser;
            // MJPEG is intra-only, so each frame sent yields its packet at once. A frame whose
            // send or receive fails is skipped, so the clip may hold fewer than `frames` entries.
            if (avcodec_send_frame(context, frame) == 0 && avcodec_receive_packet(context, packet) == 0) {
                clip.append(QByteArray(reinterpret_cast<const char*>(packet->data), packet->size));
                // Unreferencing empties the packet so the next receive can reuse it.
                av_packet_unref(packet);
            }
        }
    }
    // Reached on every path once the context exists, including when setup failed.
    sws_freeContext(toYuv);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return clip;
}

}  // namespace SyntheticClip
