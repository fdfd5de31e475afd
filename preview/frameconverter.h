#pragma once

#include "preview/reusableimages.h"

#include <QImage>
#include <QSize>

#include <cstdint>

struct AVFrame;
struct SwsContext;

// Turns decoded pictures into the image the preview label paints: scaled to
// fit the label (keeping the aspect ratio; a picture of the label's shape
// fills it to the pixel), then converted to 32-bit RGB
// straight into the image's own pixels.
//
// The scaling works on the YUV planes and the one conversion to RGB runs on
// the label-sized result: swscale converts same-sized YUV to RGB with its
// SIMD code, while scaling into RGB in one pass takes its slower per-pixel
// path (960 x 540 to 800 x 450: about 0.75 ms against 0.45 ms for both
// steps on the build machine).
class FrameConverter {
public:
    FrameConverter();
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // A null image when the picture cannot be converted or `fitInto` is empty.
    QImage convert(const AVFrame& frame, const QSize& fitInto);

private:
    // Keeps the scalers while the picture's size, format and range and the
    // target stay.
    bool prepare(const AVFrame& frame, const QSize& target);
    void release();

    SwsContext* m_scaler = nullptr;  // the picture to label-sized 4:2:0 planes; none when no scaling is needed
    SwsContext* m_toRgb = nullptr;   // label-sized YUV to RGB
    std::uint8_t* m_planes[4] = {};  // the scaler's output
    int m_planeStrides[4] = {};
    QSize m_source;
    int m_format = -1;
    bool m_fullRange = false;
    QSize m_target;
    ReusableImages m_images;  // the RGB images, rows padded for swscale
};
