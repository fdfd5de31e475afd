// The simulated bar's stream form read back by FFmpeg's input for it: every
// JPEG comes out whole and alone, wherever the stream's reads are cut, even
// when the JPEG's bytes look like a part's boundary.
#include "platform/multipartjpeg.h"

#include <QtTest>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace {

// The stream handed to FFmpeg in reads of at most `chunk` bytes, as a
// PreviewByteSource hands over what it has (the first read holds at least
// the first line).
struct ChunkedStream
{
    QByteArray bytes;
    int chunk;
    int at = 0;

    static int read(void* opaque, std::uint8_t* buffer, int size)
    {
        auto* self = static_cast<ChunkedStream*>(opaque);
        const int count = std::min({size, self->chunk, int(self->bytes.size()) - self->at});
        if (count <= 0)
            return AVERROR_EOF;
        memcpy(buffer, self->bytes.constData() + self->at, size_t(count));
        self->at += count;
        return count;
    }
};

// The packets FFmpeg's input reads from `stream`; empty when it cannot open it.
QList<QByteArray> demux(ChunkedStream& stream)
{
    const int bufferSize = 4096;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(bufferSize));
    AVIOContext* io = avio_alloc_context(buffer, bufferSize, 0, &stream, &ChunkedStream::read, nullptr, nullptr);
    AVFormatContext* format = avformat_alloc_context();
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    QList<QByteArray> packets;
    if (avformat_open_input(&format, nullptr, av_find_input_format(MultipartJpeg::kInputFormat), nullptr) == 0) {
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(format, packet) == 0) {
            packets.append(QByteArray(reinterpret_cast<const char*>(packet->data), packet->size));
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        avformat_close_input(&format);
    }
    av_freep(&io->buffer);
    avio_context_free(&io);
    return packets;
}

// Stand-ins for JPEGs: the demuxer does not look inside them.
QList<QByteArray> pictures()
{
    QByteArray large(200 * 1024, '\0');
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 7 + i / 251);
    return {
        QByteArray("\xFF\xD8 small \xFF\xD9"),
        // A boundary line and headers inside the data, as compressed
        // bytes may happen to hold.
        QByteArray("\xFF\xD8\r\n--oriaframe\r\nContent-Type: image/jpeg\r\nContent-Length: 3\r\n\r\nabc\r\n\xFF\xD9"),
        large,
        QByteArray("\xFF\xD8\r\n\xFF\xD9\r\n"),
    };
}

}  // namespace

class TestMultipartJpeg : public QObject
{
    Q_OBJECT

private slots:
    void picturesComeBackWhole_data();
    void picturesComeBackWhole();
};

void TestMultipartJpeg::picturesComeBackWhole_data()
{
    QTest::addColumn<int>("chunk");
    QTest::newRow("short reads") << 100;
    QTest::newRow("odd reads") << 1000;
    QTest::newRow("whole buffers") << (1 << 30);
}

void TestMultipartJpeg::picturesComeBackWhole()
{
    QFETCH(int, chunk);
    const QList<QByteArray> sent = pictures();
    ChunkedStream stream{QByteArray(), chunk};
    for (const QByteArray& jpeg : sent)
        stream.bytes.append(MultipartJpeg::part(jpeg));

    const QList<QByteArray> read = demux(stream);
    QCOMPARE(read.size(), sent.size());
    for (int i = 0; i < sent.size(); ++i)
        QVERIFY2(read[i] == sent[i], qPrintable(QStringLiteral("picture %1: %2 bytes read, %3 sent")
                                                    .arg(i)
                                                    .arg(read[i].size())
                                                    .arg(sent[i].size())));
}

QTEST_GUILESS_MAIN(TestMultipartJpeg)
#include "test_multipartjpeg.moc"
