// The preview's worker on a recorded stream, without the window: one picture
// in flight whatever the receiving thread does, the decode following the
// label's size, and the ends of a source (never sends, fails at once, goes
// away while running).
#include <QtTest>

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "tests/logcapture.h"
#include "app/workerrunner.h"
#include "bench/clipstream.h"
#include "bench/syntheticclip.h"
#include "platform/multipartjpeg.h"
#include "preview/frameconverter.h"
#include "preview/videostreamthread.h"

namespace {

const int kBoundMs = 20000;  // generous: the machine may be busy

// A stream that is gone before its first byte.
class GoneStream : public PreviewByteSource
{
public:
    int read(std::uint8_t*, int, int) override { return -1; }
};

// One worker on its runner; the pictures it hands over, taken as the
// window takes them.
struct Preview
{
    VideoStreamThread* worker;
    std::shared_ptr<PreviewHandOver> handOver;
    WorkerRunner runner;
    QList<QImage> pictures;

    Preview(std::shared_ptr<PreviewByteSource> stream, const QSize& display)
        : worker(new VideoStreamThread(
              QStringLiteral("clip"),
              PreviewInput{QString::fromLatin1(MultipartJpeg::kInputFormat), QString(), std::move(stream), {}, {}}))
        , handOver(worker->handOver())
        , runner(worker, QStringLiteral("preview"))
    {
        handOver->setDisplaySize(display);
        QObject::connect(worker, &VideoStreamThread::onReader, &runner, [this](const QPixmap& pixmap) {
            if (handOver->take())
                pictures.append(pixmap.toImage());
        });
    }

    bool waitForEnd() { return QTest::qWaitFor([&] { return !runner.isRunning(); }, kBoundMs); }
};

// The picture the preview shows for `jpeg` at `display`, decoded at full size.
QImage fullSizePicture(const QByteArray& jpeg, const QSize& display)
{
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    QImage picture;
    if (context && packet && frame && avcodec_open2(context, decoder, nullptr) == 0 &&
        av_new_packet(packet, int(jpeg.size())) == 0) {
        memcpy(packet->data, jpeg.constData(), size_t(jpeg.size()));
        if (avcodec_send_packet(context, packet) == 0 && avcodec_receive_frame(context, frame) == 0) {
            FrameConverter converter;
            picture = converter.convert(*frame, display).copy();
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return picture;
}

// A lossless JPEG (which libjpeg-turbo 2 does not decode, FFmpeg does) of
// one colour.
QByteArray losslessJpeg(const QSize& size, QRgb colour)
{
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_LJPEG);
    AVCodecContext* context = encoder ? avcodec_alloc_context3(encoder) : nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    QByteArray jpeg;
    if (context && frame && packet) {
        context->width = frame->width = size.width();
        context->height = frame->height = size.height();
        context->pix_fmt = AV_PIX_FMT_BGR24;
        frame->format = AV_PIX_FMT_BGR24;
        context->time_base = AVRational{1, 30};
        if (avcodec_open2(context, encoder, nullptr) == 0 && av_frame_get_buffer(frame, 0) == 0) {
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    std::uint8_t* pixel = frame->data[0] + y * frame->linesize[0] + x * 3;
                    pixel[0] = std::uint8_t(qBlue(colour));
                    pixel[1] = std::uint8_t(qGreen(colour));
                    pixel[2] = std::uint8_t(qRed(colour));
                }
            if (avcodec_send_frame(context, frame) == 0 && avcodec_receive_packet(context, packet) == 0)
                jpeg = QByteArray(reinterpret_cast<const char*>(packet->data), packet->size);
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return jpeg;
}

// Mean difference of the colour channels, 0 to 255.
double meanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 255;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    return double(sum) / (3.0 * a.width() * a.height());
}

}  // namespace

class TestPreviewWorker : public QObject
{
    Q_OBJECT

private slots:
    void busyReceiverGetsOnePictureAndTheRestAreDropped();
    void decodeFollowsTheLabel();
    void picturesLibjpegTurboRefusesAreDecodedByFfmpeg();
    void sourceEnds_data();
    void sourceEnds();
};

// The receiving thread does nothing while the whole clip is decoded: one
// picture waits for it, every other one is dropped and counted.
void TestPreviewWorker::busyReceiverGetsOnePictureAndTheRestAreDropped()
{
    const int frames = 24;
    const QList<QByteArray> clip = SyntheticClip::make(frames);
    QCOMPARE(clip.size(), frames);
    LogCapture log;
    Preview preview(std::make_shared<ClipStream>(clip, 0), QSize(480, 270));
    preview.runner.start();
    QElapsedTimer busy;
    busy.start();
    while (preview.runner.isRunning() && busy.elapsed() < kBoundMs)
        QThread::msleep(20);  // no events handled meanwhile
    QVERIFY(!preview.runner.isRunning());
    QCoreApplication::processEvents();
    QCOMPARE(preview.pictures.size(), 1);
    QCOMPARE(preview.handOver->dropped(), frames - 1);
    QCOMPARE(log.count(QStringLiteral("preview: %1 pictures dropped while the window was busy").arg(frames - 1)), 1);
}

// Started in a small window, maximised, then restored: the pictures come
// at each new size, decoded at that size, not a reduced decode scaled up
// nor a full one scaled down.
void TestPreviewWorker::decodeFollowsTheLabel()
{
    const QList<QByteArray> one = SyntheticClip::make(1);
    QCOMPARE(one.size(), 1);
    QList<QByteArray> clip;
    for (int i = 0; i < 300; ++i)
        clip.append(one.first());
    const QSize small(480, 270);
    const QSize large(SyntheticClip::kWidth, SyntheticClip::kHeight);
    LogCapture log;
    Preview preview(std::make_shared<ClipStream>(clip, 30), small);
    preview.runner.start();
    QVERIFY(QTest::qWaitFor([&] { return !preview.pictures.isEmpty(); }, kBoundMs));
    QCOMPARE(preview.pictures.last().size(), small);
    for (const QSize& display : {large, small}) {
        preview.handOver->setDisplaySize(display);
        // A picture decoded just as the label changed may still have the old
        // decode's size, scaled; the next ones are decoded for the new one.
        const int before = preview.pictures.size();
        QVERIFY(QTest::qWaitFor([&] { return preview.pictures.size() >= before + 3; }, kBoundMs));
        QCOMPARE(preview.pictures.last().size(), display);
        if (display == large) {
            const double difference = meanDifference(preview.pictures.last(), fullSizePicture(one.first(), large));
            QVERIFY2(difference < 1.0, qPrintable(QString::number(difference)));
        }
    }
    QVERIFY(preview.runner.stop());
    QCOMPARE(log.count(QStringLiteral("libjpeg-turbo decodes at 2/8 (480x270) for 480x270")), 2);
    QCOMPARE(log.count(QStringLiteral("libjpeg-turbo decodes at 8/8 (1920x1080) for 1920x1080")), 1);
}

// libjpeg-turbo does the decoding; a picture it refuses is decoded by FFmpeg
// and shown all the same, in the middle of a stream too.
void TestPreviewWorker::picturesLibjpegTurboRefusesAreDecodedByFfmpeg()
{
    const QByteArray lossless =
        losslessJpeg(QSize(SyntheticClip::kWidth, SyntheticClip::kHeight), qRgb(200, 40, 40));
    QVERIFY(!lossless.isEmpty());
    const QList<QByteArray> usual = SyntheticClip::make(1);
    QCOMPARE(usual.size(), 1);
    QList<QByteArray> clip;
    for (int i = 0; i < 12; ++i)
        clip.append(i % 2 ? lossless : usual.first());
    LogCapture log;
    // Slow enough that the window takes each picture before the next, once
    // the pictures read while the input was opened have gone.
    Preview preview(std::make_shared<ClipStream>(clip, 4), QSize(320, 180));
    preview.runner.start();
    QVERIFY(preview.waitForEnd());
    QCOMPARE(log.count(QStringLiteral("Couldn't read a frame.")), 1);  // the clip's end
    QCOMPARE(log.count(QStringLiteral("preview: libjpeg-turbo refused a picture")), 1);
    QString order;  // L: a lossless picture, u: a usual one
    for (const QImage& picture : preview.pictures) {
        QCOMPARE(picture.size(), QSize(320, 180));
        const QRgb centre = picture.pixel(160, 90);
        order += qAbs(qRed(centre) - 200) + qAbs(qGreen(centre) - 40) + qAbs(qBlue(centre) - 40) < 12 ? 'L' : 'u';
    }
    QVERIFY2(order.contains(QStringLiteral("LuL")), qPrintable(order));
}

void TestPreviewWorker::sourceEnds_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<int>("atMostMs");
    // A camera that never starts sending is given up at the open's limit.
    QTest::newRow("never sends") << "stalled" << "Couldn't open input stream." << 9000 << 15000;
    QTest::newRow("fails at once") << "gone" << "Couldn't open input stream." << 0 << 3000;
    // The read fails for good (the camera went away): no retry loop.
    QTest::newRow("goes away while running") << "ends" << "Couldn't read a frame." << 0 << kBoundMs;
}

void TestPreviewWorker::sourceEnds()
{
    QFETCH(QString, source);
    QFETCH(QString, logLine);
    QFETCH(int, atLeastMs);
    QFETCH(int, atMostMs);
    const QList<QByteArray> clip = SyntheticClip::make(source == "gone" ? 0 : 6);
    std::shared_ptr<PreviewByteSource> stream;
    if (source == "gone")
        stream = std::make_shared<GoneStream>();
    else
        stream = std::make_shared<ClipStream>(clip, 30, source == "stalled" ? 0 : -1);
    LogCapture log;
    Preview preview(stream, QSize(480, 270));
    QElapsedTimer clock;
    clock.start();
    preview.runner.start();
    QVERIFY(preview.waitForEnd());
    const qint64 took = clock.elapsed();
    QVERIFY2(took >= atLeastMs && took <= atMostMs, qPrintable(QString::number(took)));
    QCOMPARE(log.count(logLine), 1);
    QCOMPARE(log.count(QStringLiteral("preview worker deleted")), 1);
    QCOMPARE(preview.pictures.isEmpty(), source != "ends");
}

QTEST_MAIN(TestPreviewWorker)
#include "test_previewworker.moc"
