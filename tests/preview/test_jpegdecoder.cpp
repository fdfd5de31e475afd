// JpegDecoder: the scaling factor that covers the label, each of JPEG's
// chroma layouts decoded to planes the preview converts with the right
// colours, pictures with recoverable faults shown and broken ones refused.
#include "preview/frameconverter.h"
#include "preview/jpegdecoder.h"

#include <QtTest>

#include <turbojpeg.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

// Applied to each of red, green and blue separately in near(), so one channel off by more than 12
// fails a sample on its own.
const int kTolerance = 12;  // JPEG's own loss at quality 95 on flat areas

// A picture of four flat quarters: red, green, blue and white, encoded by
// libjpeg-turbo with the given chroma layout.
QByteArray quarters(const QSize& size, int subsampling)
{
    // Three packed bytes per pixel, the same layout as TJPF_RGB below; bytesPerLine() is passed as
    // the pitch because Qt may pad each row.
    QImage image(size, QImage::Format_RGB888);
    const int w = size.width(), h = size.height();
    // Splitting at w / 2 and h / 2 with integer division gives the extra column or row of an odd
    // size to the right and bottom quarters: with w = 1603, red ends at x = 800.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, y < h / 2 ? (x < w / 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                           : (x < w / 2 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    // Stays empty if compression fails, which the caller checks with QVERIFY(!jpeg.isEmpty()).
    QByteArray encoded;
    // With jpeg null and jpegSize 0, libjpeg-turbo allocates the output buffer itself; the bytes
    // are copied into encoded before that buffer is freed below.
    if (tjCompress2(encoder, image.constBits(), w, int(image.bytesPerLine()), h, TJPF_RGB, &jpeg, &jpegSize,
                    subsampling, 95, 0) == 0)
        encoded = QByteArray(reinterpret_cast<const char*>(jpeg), int(jpegSize));
    tjFree(jpeg);
    tjDestroy(encoder);
    return encoded;
}

bool near(QRgb actual, QRgb expected, int tolerance)
{
    return qAbs(qRed(actual) - qRed(expected)) <= tolerance && qAbs(qGreen(actual) - qGreen(expected)) <= tolerance &&
           qAbs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

// Returns null when the picture is refused; decoder.error() then holds the reason the tests print.
const AVFrame* decode(JpegDecoder& decoder, const QByteArray& jpeg, const QSize& display)
{
    return decoder.decode(reinterpret_cast<const std::uint8_t*>(jpeg.constData()), std::size_t(jpeg.size()), display);
}

}  // namespace

class TestJpegDecoder : public QObject
{
    Q_OBJECT

private slots:
    void scalingCoversTheLabel_data();
    void scalingCoversTheLabel();
    void layoutsDecodeToTheirColours_data();
    void layoutsDecodeToTheirColours();
    void followsTheLabelBothWays();
    void faultyPictures_data();
    void faultyPictures();
};

// eighths is N in the N/8 scale that eighthsFor should pick. For 1920 x 1080 into 800 x 450, 3/8
// gives 720 x 405, too small, while 4/8 gives 960 x 540, which covers the label.
void TestJpegDecoder::scalingCoversTheLabel_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("display");
    QTest::addColumn<int>("eighths");
    QTest::newRow("800 x 450 label") << QSize(1920, 1080) << QSize(800, 450) << 4;
    // 3/8 and 5/8 would cover these, but cost more than 4/8 and 8/8.
    QTest::newRow("default window, 638 x 358") << QSize(1920, 1080) << QSize(638, 358) << 4;
    QTest::newRow("maximised on 1920, 1118 x 628") << QSize(1920, 1080) << QSize(1118, 628) << 8;
    QTest::newRow("a quarter") << QSize(1920, 1080) << QSize(480, 270) << 2;
    QTest::newRow("label of the picture's size") << QSize(1920, 1080) << QSize(1920, 1080) << 8;
    // No scale above 8/8 is chosen, so a larger label still gets the full-size decode.
    QTest::newRow("label larger than the picture") << QSize(1920, 1080) << QSize(2560, 1440) << 8;
    // 1/8 of 1920 x 1080 is 240 x 135, which already covers 100 x 56.
    QTest::newRow("tiny label") << QSize(1920, 1080) << QSize(100, 56) << 1;
    // The height decides when the label is taller in shape than the picture.
    QTest::newRow("4:3 label, 16:9 picture") << QSize(1280, 720) << QSize(400, 300) << 4;
    // libjpeg-turbo rounds scaled sizes up: 1/8 of 1001 x 501 is 126 x 63.
    QTest::newRow("rounded up") << QSize(1001, 501) << QSize(126, 63) << 1;
}

void TestJpegDecoder::scalingCoversTheLabel()
{
    QFETCH(QSize, source);
    QFETCH(QSize, display);
    QFETCH(int, eighths);
    // eighthsFor is static, so no decoder or JPEG is needed to check the choice.
    QCOMPARE(JpegDecoder::eighthsFor(source, display), eighths);
}

void TestJpegDecoder::layoutsDecodeToTheirColours_data()
{
    QTest::addColumn<int>("subsampling");
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("decoded");
    // The test decodes for an 800 x 450 label, so 1920 x 1080 comes out at 4/8, which is 960 x
    // 540; for 1603 x 903, 4/8 rounds up to 802 x 452.
    QTest::newRow("4:2:2") << int(TJSAMP_422) << int(AV_PIX_FMT_YUVJ422P) << QSize(1920, 1080) << QSize(960, 540);
    QTest::newRow("4:2:0") << int(TJSAMP_420) << int(AV_PIX_FMT_YUVJ420P) << QSize(1920, 1080) << QSize(960, 540);
    QTest::newRow("4:4:4") << int(TJSAMP_444) << int(AV_PIX_FMT_YUVJ444P) << QSize(1920, 1080) << QSize(960, 540);
    QTest::newRow("4:4:0") << int(TJSAMP_440) << int(AV_PIX_FMT_YUVJ440P) << QSize(1920, 1080) << QSize(960, 540);
    QTest::newRow("4:1:1") << int(TJSAMP_411) << int(AV_PIX_FMT_YUVJ411P) << QSize(1920, 1080) << QSize(960, 540);
    // The grey samples below are the BT.601 luma of each quarter's colour: about 76 for red, 150
    // for green and 29 for blue.
    QTest::newRow("grey") << int(TJSAMP_GRAY) << int(AV_PIX_FMT_GRAY8) << QSize(1920, 1080) << QSize(960, 540);
    // Sizes that are no multiple of the blocks, scaled to odd sizes.
    QTest::newRow("4:2:0, odd sizes") << int(TJSAMP_420) << int(AV_PIX_FMT_YUVJ420P) << QSize(1603, 903)
                                      << QSize(802, 452);
    // 7/8 of 801 x 451 rounds up to 701 x 395, which is narrower than 800, so only 8/8 covers the
    // label.
    QTest::newRow("4:2:2, full size") << int(TJSAMP_422) << int(AV_PIX_FMT_YUVJ422P) << QSize(801, 451)
                                      << QSize(801, 451);
}

void TestJpegDecoder::layoutsDecodeToTheirColours()
{
    QFETCH(int, subsampling);
    QFETCH(int, format);
    QFETCH(QSize, source);
    QFETCH(QSize, decoded);
    const QByteArray jpeg = quarters(source, subsampling);
    QVERIFY(!jpeg.isEmpty());
    JpegDecoder decoder;
    const QSize display(800, 450);
    const AVFrame* frame = decode(decoder, jpeg, display);
    QVERIFY2(frame, qPrintable(decoder.error()));
    QCOMPARE(frame->format, format);
    QCOMPARE(QSize(frame->width, frame->height), decoded);
    // decodedSize() must agree with the returned frame's own width and height.
    QCOMPARE(decoder.decodedSize(), decoded);

    FrameConverter converter;
    const QImage image = converter.convert(*frame, display);
    QVERIFY(!image.isNull());
    const int w = image.width(), h = image.height();
    const bool grey = subsampling == TJSAMP_GRAY;
    const struct
    {
        QPoint at;
        QRgb colour;
    } samples[] = {
        {{w / 4, h / 4}, grey ? qRgb(76, 76, 76) : qRgb(255, 0, 0)},
        {{w * 3 / 4, h / 4}, grey ? qRgb(150, 150, 150) : qRgb(0, 255, 0)},
        {{w / 4, h * 3 / 4}, grey ? qRgb(29, 29, 29) : qRgb(0, 0, 255)},
        {{w - 1, h - 1}, qRgb(255, 255, 255)},
    };
    for (const auto& sample : samples) {
        const QRgb actual = image.pixel(sample.at);
        QVERIFY2(near(actual, sample.colour, kTolerance),
                 qPrintable(QStringLiteral("(%1, %2) is (%3, %4, %5)")
                                .arg(sample.at.x())
                                .arg(sample.at.y())
                                .arg(qRed(actual))
                                .arg(qGreen(actual))
                                .arg(qBlue(actual))));
    }
}

// The window maximised, then restored: the decode grows and shrinks with it.
void TestJpegDecoder::followsTheLabelBothWays()
{
    const QByteArray jpeg = quarters(QSize(1920, 1080), TJSAMP_422);
    JpegDecoder decoder;
    // 1118 x 628 needs the full 1920 x 1080, 400 x 225 is covered by 2/8 (480 x 270), and going
    // back to 800 x 450 must return to 4/8.
    const struct
    {
        QSize display;
        QSize decoded;
    } steps[] = {{{800, 450}, {960, 540}},
                 {{1118, 628}, {1920, 1080}},
                 {{400, 225}, {480, 270}},
                 {{800, 450}, {960, 540}}};
    for (const auto& step : steps) {
        // The same decoder is reused, so each call must read the display it is given rather than
        // keep the previous scale.
        const AVFrame* frame = decode(decoder, jpeg, step.display);
        QVERIFY2(frame, qPrintable(decoder.error()));
        QCOMPARE(QSize(frame->width, frame->height), step.decoded);
    }
}

void TestJpegDecoder::faultyPictures_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<bool>("decoded");
    const QByteArray whole = quarters(QSize(640, 360), TJSAMP_422);
    // Multipart header text with no JPEG markers at all.
    QTest::newRow("not a JPEG") << QByteArray("--frame\r\nContent-Type: text/plain\r\n\r\nhello") << false;
    QTest::newRow("empty") << QByteArray() << false;
    // The first 300 bytes hold headers but no image data, so there is nothing to show.
    QTest::newRow("header only") << whole.left(300) << false;
    // A picture cut short or followed by a camera's padding is shown, as
    // FFmpeg shows it: its missing part is grey.
    QTest::newRow("cut short") << whole.left(whole.size() * 2 / 3) << true;
    QTest::newRow("trailing bytes") << whole + QByteArray(64, '\0') << true;
}

void TestJpegDecoder::faultyPictures()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(bool, decoded);
    JpegDecoder decoder;
    // For a 320 x 180 label, a 640 x 360 picture decodes at 4/8.
    const AVFrame* frame = decode(decoder, jpeg, QSize(320, 180));
    // A frame is returned exactly when error() is empty; the two must never disagree.
    QCOMPARE(frame != nullptr, decoded);
    QCOMPARE(decoder.error().isEmpty(), decoded);
    // The decoder is not left in a broken state by a bad picture.
    QVERIFY2(decode(decoder, quarters(QSize(640, 360), TJSAMP_420), QSize(320, 180)), qPrintable(decoder.error()));
}

// Runs the tests under a core application with no window system.
QTEST_GUILESS_MAIN(TestJpegDecoder)
#include "test_jpegdecoder.moc"
