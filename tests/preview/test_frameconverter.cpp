// FrameConverter: decoded YUV pictures of the sizes and formats MJPEG gives,
// fitted into the label and converted to RGB, colours and range kept; the
// images it hands out are never written again while anything holds them.
#include "preview/frameconverter.h"

#include <QtTest>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace {

// Full-range BT.601 values and the RGB they stand for.
struct Yuv
{
    int y, u, v;
};
const Yuv kDark{16, 128, 128};    // (16, 16, 16); black when read as limited range
const Yuv kLight{235, 128, 128};  // (235, 235, 235); white when read as limited range
const Yuv kRed{76, 85, 255};      // (255, 0, 0) either way

const int kTolerance = 4;

// A decoded picture: its top half dark on the left and light on the right,
// its bottom half red; or all of one colour.
struct Picture
{
    AVFrame* frame = av_frame_alloc();

    Picture(const QSize& size, AVPixelFormat format, const Yuv* only = nullptr)
    {
        frame->width = size.width();
        frame->height = size.height();
        frame->format = format;
        if (av_frame_get_buffer(frame, 0) < 0)
            qFatal("no frame buffer");
        const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(format);
        for (int plane = 0; plane < 3; ++plane) {
            const int shiftX = plane ? layout->log2_chroma_w : 0;
            const int shiftY = plane ? layout->log2_chroma_h : 0;
            const int width = AV_CEIL_RSHIFT(size.width(), shiftX);
            const int height = AV_CEIL_RSHIFT(size.height(), shiftY);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const Yuv& colour = only ? *only : colourAt(x << shiftX, y << shiftY, size);
                    frame->data[plane][y * frame->linesize[plane] + x] =
                        std::uint8_t(plane == 0 ? colour.y : plane == 1 ? colour.u : colour.v);
                }
            }
        }
    }
    ~Picture() { av_frame_free(&frame); }

    static const Yuv& colourAt(int x, int y, const QSize& size)
    {
        if (y >= size.height() / 2)
            return kRed;
        return x < size.width() / 2 ? kDark : kLight;
    }
};

bool near(QRgb actual, QRgb expected)
{
    return qAbs(qRed(actual) - qRed(expected)) <= kTolerance && qAbs(qGreen(actual) - qGreen(expected)) <= kTolerance &&
           qAbs(qBlue(actual) - qBlue(expected)) <= kTolerance;
}

QString describe(QRgb colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
}

// The first pixel that is not `expected`, or an empty string.
QString firstOtherPixel(const QImage& image, QRgb expected)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!near(image.pixel(x, y), expected))
                return QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(describe(image.pixel(x, y)));
    return QString();
}

}  // namespace

class TestFrameConverter : public QObject
{
    Q_OBJECT

private slots:
    void fitsAndConverts_data();
    void fitsAndConverts();
    void twoSizesInTurn();
    void heldImagesAreNeverOverwritten_data();
    void heldImagesAreNeverOverwritten();
};

void TestFrameConverter::fitsAndConverts_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("label");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<bool>("fullRange");
    QTest::addColumn<int>("colourRange");  // as the decoder marks the frame
    const int j422 = AV_PIX_FMT_YUVJ422P;
    const int unmarked = AVCOL_RANGE_UNSPECIFIED;
    QTest::newRow("half-size decode into the usual label") << QSize(960, 540) << j422 << QSize(800, 450)
                                                           << QSize(800, 450) << true << unmarked;
    QTest::newRow("decoded at the label's size") << QSize(800, 450) << j422 << QSize(800, 450) << QSize(800, 450)
                                                 << true << unmarked;
    // The label's own 16:9 rounds differently from the picture's: the
    // picture fills the label all the same, no strip of it left uncovered.
    QTest::newRow("odd height") << QSize(960, 540) << j422 << QSize(564, 317) << QSize(564, 317) << true << unmarked;
    QTest::newRow("width not a multiple of 16") << QSize(1920, 1080) << j422 << QSize(1118, 628)
                                                << QSize(1118, 628) << true << unmarked;
    QTest::newRow("scaled decode, rounded up") << QSize(720, 405) << j422 << QSize(638, 358) << QSize(638, 358)
                                               << true << unmarked;
    QTest::newRow("same size, width not a multiple of 16") << QSize(1000, 562) << j422 << QSize(1000, 562)
                                                           << QSize(1000, 562) << true << unmarked;
    QTest::newRow("taller label") << QSize(960, 540) << j422 << QSize(800, 600) << QSize(800, 450) << true << unmarked;
    QTest::newRow("enlarged") << QSize(640, 360) << j422 << QSize(800, 450) << QSize(800, 450) << true << unmarked;
    QTest::newRow("4:2:0") << QSize(1280, 720) << int(AV_PIX_FMT_YUVJ420P) << QSize(800, 450) << QSize(800, 450)
                           << true << unmarked;
    QTest::newRow("4:4:4") << QSize(960, 540) << int(AV_PIX_FMT_YUVJ444P) << QSize(800, 450) << QSize(800, 450)
                           << true << unmarked;
    QTest::newRow("limited range") << QSize(960, 540) << int(AV_PIX_FMT_YUV422P) << QSize(800, 450)
                                   << QSize(800, 450) << false << unmarked;
    // The range the frame states comes first; the "J" formats are only the
    // fallback for frames that state none.
    QTest::newRow("plain format, full range stated") << QSize(960, 540) << int(AV_PIX_FMT_YUV422P) << QSize(800, 450)
                                                     << QSize(800, 450) << true << int(AVCOL_RANGE_JPEG);
    QTest::newRow("plain format, limited range stated") << QSize(960, 540) << int(AV_PIX_FMT_YUV422P)
                                                        << QSize(800, 450) << QSize(800, 450) << false
                                                        << int(AVCOL_RANGE_MPEG);
    QTest::newRow("full range stated, same size") << QSize(800, 450) << int(AV_PIX_FMT_YUV420P) << QSize(800, 450)
                                                  << QSize(800, 450) << true << int(AVCOL_RANGE_JPEG);
}

void TestFrameConverter::fitsAndConverts()
{
    QFETCH(QSize, source);
    QFETCH(int, format);
    QFETCH(QSize, label);
    QFETCH(QSize, expected);
    QFETCH(bool, fullRange);
    QFETCH(int, colourRange);
    Picture picture(source, AVPixelFormat(format));
    picture.frame->color_range = AVColorRange(colourRange);
    FrameConverter converter;
    const QImage image = converter.convert(*picture.frame, label);
    QCOMPARE(image.size(), expected);

    const int w = image.width();
    const int h = image.height();
    const struct
    {
        QPoint at;
        QRgb colour;
    } samples[] = {
        {{w / 4, h / 4}, fullRange ? qRgb(16, 16, 16) : qRgb(0, 0, 0)},
        {{w * 3 / 4, h / 4}, fullRange ? qRgb(235, 235, 235) : qRgb(255, 255, 255)},
        {{w / 2, h * 3 / 4}, qRgb(255, 0, 0)},
        // The last column and row: the conversion works on groups of pixels.
        {{w - 1, h / 4}, fullRange ? qRgb(235, 235, 235) : qRgb(255, 255, 255)},
        {{w - 1, h - 1}, qRgb(255, 0, 0)},
    };
    for (const auto& sample : samples)
        QVERIFY2(near(image.pixel(sample.at), sample.colour),
                 qPrintable(QStringLiteral("(%1, %2) is %3, not %4")
                                .arg(sample.at.x())
                                .arg(sample.at.y())
                                .arg(describe(image.pixel(sample.at)), describe(sample.colour))));
}

// The label resized back and forth during a preview: each picture has the
// size asked for then and the same pixels as a fresh converter gives.
void TestFrameConverter::twoSizesInTurn()
{
    Picture picture(QSize(960, 540), AV_PIX_FMT_YUVJ422P);
    FrameConverter converter;
    const QSize sizes[] = {QSize(800, 450), QSize(568, 320), QSize(800, 450), QSize(568, 320)};
    for (const QSize& label : sizes) {
        const QImage image = converter.convert(*picture.frame, label);
        QCOMPARE(image.size(), label);
        FrameConverter fresh;
        QCOMPARE(image, fresh.convert(*picture.frame, label));
    }
}

void TestFrameConverter::heldImagesAreNeverOverwritten_data()
{
    QTest::addColumn<QSize>("label");
    QTest::newRow("usual label") << QSize(800, 450);
    QTest::newRow("width not a multiple of 16") << QSize(568, 320);
}

// The label keeps one picture while the next comes; the test holds pictures
// longer still. Images let go of come back whole, with no old pixels left.
void TestFrameConverter::heldImagesAreNeverOverwritten()
{
    QFETCH(QSize, label);
    const QSize source(960, 540);
    Picture dark(source, AV_PIX_FMT_YUVJ422P, &kDark);
    Picture light(source, AV_PIX_FMT_YUVJ422P, &kLight);
    FrameConverter converter;

    QList<QImage> held;
    for (int round = 0; round < 6; ++round)
        held.append(converter.convert(*(round % 2 ? light : dark).frame, label));
    for (int round = 0; round < held.size(); ++round) {
        const QString other = firstOtherPixel(held[round], round % 2 ? qRgb(235, 235, 235) : qRgb(16, 16, 16));
        QVERIFY2(other.isEmpty(), qPrintable(QStringLiteral("picture %1: %2").arg(round).arg(other)));
    }

    held.clear();
    for (int round = 0; round < 6; ++round) {
        const bool isLight = round % 2 == 0;
        const QImage image = converter.convert(*(isLight ? light : dark).frame, label);
        const QString other = firstOtherPixel(image, isLight ? qRgb(235, 235, 235) : qRgb(16, 16, 16));
        QVERIFY2(other.isEmpty(), qPrintable(QStringLiteral("picture %1: %2").arg(round).arg(other)));
    }
}

QTEST_GUILESS_MAIN(TestFrameConverter)
#include "test_frameconverter.moc"
