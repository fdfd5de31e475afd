// The preview's JPEG decoder on arbitrary pictures, as a broken or hostile
// camera could send them: it never reads or writes out of bounds, and it
// either gives a picture of the size it states or says why not. The first
// four bytes are the label's width and height.
#include "fuzzinput.h"
#include "preview/jpegdecoder.h"

extern "C" {
#include <libavutil/frame.h>
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const QSize display(input.u16() % 4096, input.u16() % 4096);
    const QByteArray jpeg = input.bytes(size);
    static JpegDecoder decoder;  // as the worker keeps it from picture to picture
    const AVFrame* frame =
        decoder.decode(reinterpret_cast<const std::uint8_t*>(jpeg.constData()), std::size_t(jpeg.size()), display);
    if (!frame) {
        if (decoder.error().isEmpty())
            std::abort();
        return 0;
    }
    if (!decoder.error().isEmpty() || QSize(frame->width, frame->height) != decoder.decodedSize() ||
        frame->width <= 0 || frame->height <= 0)
        std::abort();
    return 0;
}
