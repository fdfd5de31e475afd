#include "preview/videostreamthread.h"

#include <QDebug>
#include <QThread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace {

// A capture that has not produced its first pictures by then is given up.
const std::chrono::seconds kOpenTimeLimit(10);
// Pause after a device's "try again" (no frame ready yet): short against a
// frame interval, long enough not to spin a core.
const unsigned long kRetryPauseMs = 5;
// Longest single wait for bytes of a custom stream before the running flag
// is looked at again.
const int kStreamWaitMs = 50;
const int kStreamBufferSize = 64 * 1024;

}  // namespace

VideoStreamThread::VideoStreamThread(const QString& name, std::optional<PreviewInput> input, QObject* parent)
    : QObject(parent)
    , m_inputName(QStringLiteral("video=") + name)
    , m_input(std::move(input))
{
}

VideoStreamThread::~VideoStreamThread()
{
    release();
}

// A stop that came before this (the owner stopped right after starting the
// thread) holds: the flag only goes from "not started" to running.
void VideoStreamThread::start()
{
    int notStarted = kNotStarted;
    m_running.compare_exchange_strong(notStarted, kRunning);
    emit workStart();
    doWork();
}

void VideoStreamThread::stop()
{
    m_running = kStopped;
}

bool VideoStreamThread::running() const
{
    return m_running == kRunning;
}

// Every exit releases what was opened and reports the end.
void VideoStreamThread::doWork()
{
    if (running() && openInput() && openDecoder())
        captureLoop();
    release();
    if (m_handOver->dropped() > 0)
        qDebug() << "preview:" << m_handOver->dropped() << "pictures dropped while the window was busy";
    emit workFinished();
}

// FFmpeg asks this between blocking steps: a stop ends any wait at once, and
// opening a capture that never delivers ends at the time limit. While
// opening, a device without frames answers "try again" in a tight loop that
// asks here each time; the short sleep keeps that from spinning a core.
int VideoStreamThread::interrupted(void* opaque)
{
    auto* self = static_cast<VideoStreamThread*>(opaque);
    if (!self->running())
        return 1;
    if (self->m_opening) {
        if (std::chrono::steady_clock::now() > self->m_openDeadline)
            return 1;
        QThread::usleep(500);
    }
    return 0;
}

int VideoStreamThread::readStream(void* opaque, std::uint8_t* buffer, int size)
{
    auto* self = static_cast<VideoStreamThread*>(opaque);
    while (!interrupted(opaque)) {
        const int count = self->m_input->stream->read(buffer, size, kStreamWaitMs);
        if (count > 0)
            return count;
        if (count < 0) {
            self->m_streamEndReason = self->m_input->stream->endReason();
            return AVERROR(self->m_streamEndReason);
        }
    }
    return AVERROR_EXIT;
}

bool VideoStreamThread::openInput()
{
    avdevice_register_all();

    AVDictionary* options = nullptr;
    av_dict_set(&options, "input_format", "mjpeg", 0);
    av_dict_set(&options, "video_size", "1920x1080", 0);
    av_dict_set(&options, "framerate", "30", 0);

    m_formatContext = avformat_alloc_context();
    if (!m_formatContext) {
        av_dict_free(&options);
        qDebug() << "preview: no memory for the input";
        return false;
    }
    m_formatContext->interrupt_callback = {&VideoStreamThread::interrupted, this};
    // A device read answers "try again" instead of blocking, so a camera that
    // stops sending never holds the loop.
    m_formatContext->flags |= AVFMT_FLAG_NONBLOCK;
    const AVInputFormat* format = nullptr;
    QByteArray url;
    if (m_input) {
        chooseSharedStream();
        for (auto option = m_sharedOptions.cbegin(); option != m_sharedOptions.cend(); ++option)
            av_dict_set(&options, option.key().toUtf8().constData(), option.value().toUtf8().constData(), 0);
        qDebug().noquote() << "preview input" << m_inputName << ":" << m_input->format << m_input->device;
        format = av_find_input_format(m_input->format.toUtf8().constData());
        url = m_input->device.toUtf8();
        if (m_input->stream) {
            auto* buffer = static_cast<std::uint8_t*>(av_malloc(kStreamBufferSize));
            m_streamIo = buffer ? avio_alloc_context(buffer, kStreamBufferSize, 0, this,
                                                     &VideoStreamThread::readStream, nullptr, nullptr)
                                : nullptr;
            if (!m_streamIo) {
                av_free(buffer);
                av_dict_free(&options);
                qDebug() << "preview: no memory for the input";
                return false;
            }
            m_formatContext->pb = m_streamIo;
            m_formatContext->flags |= AVFMT_FLAG_CUSTOM_IO;
            url.clear();
        }
    }
    m_opening = true;
    m_openDeadline = std::chrono::steady_clock::now() + kOpenTimeLimit;
    const int opened = format ? avformat_open_input(&m_formatContext, url.constData(), format, &options)
                              : AVERROR_DEMUXER_NOT_FOUND;
    av_dict_free(&options);
    if (opened < 0) {
        // avformat_open_input frees the context on failure.
        qDebug() << "Couldn't open input stream.\n";
        if (opened == AVERROR(EBUSY) || m_streamEndReason == EBUSY)
            reportBusy();
        return false;
    }
    const int found = avformat_find_stream_info(m_formatContext, nullptr);
    m_opening = false;
    if (found < 0) {
        qDebug() << "Couldn't find stream information.\n";
        return false;
    }
    for (unsigned i = 0; i < m_formatContext->nb_streams; ++i) {
        if (m_formatContext->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            m_videoStream = int(i);
            break;
        }
    }
    if (m_videoStream < 0) {
        qDebug() << "Couldn't find a video stream.\n";
        return false;
    }
    return true;
}

// Where the desktop's media daemon shares the camera, the preview reads it
// there and other programs go on reading it meanwhile; else the capture
// device, which is one program's alone.
void VideoStreamThread::chooseSharedStream()
{
    if (!m_input->shared || m_input->stream)
        return;
    const SharedCameraLookup lookup = m_input->shared([this] { return !running(); });
    m_sharedNode = lookup.node;
    if (lookup.stream) {
        qDebug().noquote() << "preview through PipeWire: node" << lookup.node << "of" << m_input->device;
        m_input->format = lookup.format;
        m_input->stream = lookup.stream;
        m_sharedOptions = lookup.options;
    } else if (!lookup.daemonFound) {
        qDebug().noquote() << "preview: no PipeWire for this user; the camera is read directly:" << m_input->device;
    } else if (lookup.node.isEmpty()) {
        qDebug().noquote() << "preview: PipeWire does not offer the camera; it is read directly:" << m_input->device;
    } else {
        qDebug().noquote() << "preview: PipeWire's node" << lookup.node << "could not be read (" + lookup.error +
                                  "); the camera is read directly:"
                           << m_input->device;
    }
}

bool VideoStreamThread::openDecoder()
{
    const AVCodecParameters* parameters = m_formatContext->streams[m_videoStream]->codecpar;
    m_codec = avcodec_find_decoder(parameters->codec_id);
    if (!m_codec) {
        qDebug() << "Codec not found.\n";
        return false;
    }
    if (!m_frame)
        m_frame = av_frame_alloc();
    if (!m_packet)
        m_packet = av_packet_alloc();
    m_codecContext = avcodec_alloc_context3(m_codec);
    if (!m_frame || !m_packet || !m_codecContext) {
        qDebug() << "preview: no memory for the decoder";
        return false;
    }
    // One decoding thread: the preview shares the machine with the window.
    // Full size: FFmpeg decodes raw formats and the JPEG pictures that
    // libjpeg-turbo refuses, which are those (lossless ones) its reduced
    // decode refuses as well.
    m_codecContext->thread_count = 1;
    if (avcodec_parameters_to_context(m_codecContext, parameters) < 0 ||
        avcodec_open2(m_codecContext, m_codec, nullptr) < 0) {
        qDebug() << "Could not open codec.\n";
        return false;
    }
    qDebug() << "preview stream" << parameters->width << "x" << parameters->height << m_codec->name;
    return true;
}

// Another program streams from the camera (the driver answers EBUSY): the
// window says so once, naming the holders where they can be found. No retry:
// the camera stays busy until that program lets go.
void VideoStreamThread::reportBusy()
{
    const QStringList holders = m_input && m_input->holders ? m_input->holders() : QStringList();
    qWarning().noquote() << "The camera is in use by another program:"
                         << (holders.isEmpty() ? QStringLiteral("not found") : holders.join(QStringLiteral(", ")));
    emit cameraBusy(holders.join(QStringLiteral(", ")), !m_sharedNode.isEmpty());
}

void VideoStreamThread::captureLoop()
{
    while (running()) {
        const int read = av_read_frame(m_formatContext, m_packet);
        if (read == AVERROR(EAGAIN)) {
            QThread::msleep(kRetryPauseMs);
            continue;
        }
        if (read < 0) {
            // A stop interrupts the read; anything else (the camera went
            // away) does not get better by asking again.
            if (running())
                qDebug() << "Couldn't read a frame.\n";
            return;
        }
        const bool ours = m_packet->stream_index == m_videoStream;
        const bool decoded = !ours || decodePacket();
        av_packet_unref(m_packet);
        if (!decoded) {
            qDebug() << "Decode Error.\n";
            return;
        }
    }
}

// While the window has not taken the last picture the next one is dropped
// before its conversion, the costly part after the decode; an MJPEG picture
// stands alone, so it is dropped before its decode as well.
bool VideoStreamThread::decodePacket()
{
    if (m_codecContext->codec_id != AV_CODEC_ID_MJPEG)
        return decodeWithFfmpeg(false);
    if (!m_handOver->offer())
        return true;
    const QSize display = m_handOver->displaySize();
    if (const AVFrame* frame = m_jpeg.decode(m_packet->data, std::size_t(m_packet->size), display)) {
        if (m_jpeg.scaleEighths() != m_jpegEighths) {
            m_jpegEighths = m_jpeg.scaleEighths();
            qDebug().nospace() << "preview: libjpeg-turbo decodes at " << m_jpegEighths << "/8 ("
                               << m_jpeg.decodedSize().width() << "x" << m_jpeg.decodedSize().height() << ") for "
                               << display.width() << "x" << display.height();
        }
        send(*frame);
        return true;
    }
    if (!m_jpegRefusalLogged) {
        m_jpegRefusalLogged = true;
        qDebug().noquote() << "preview: libjpeg-turbo refused a picture (" + m_jpeg.error() +
                                  "); FFmpeg decodes those";
    }
    return decodeWithFfmpeg(true);
}

// `offered`: the hand-over is already this packet's.
bool VideoStreamThread::decodeWithFfmpeg(bool offered)
{
    if (avcodec_send_packet(m_codecContext, m_packet) < 0) {
        if (offered)
            m_handOver->take();
        return false;
    }
    for (;;) {
        const int received = avcodec_receive_frame(m_codecContext, m_frame);
        if (received < 0 && offered)
            m_handOver->take();  // nothing came of it: the next picture may go
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0)
            return false;
        if (offered || m_handOver->offer())
            send(*m_frame);
        offered = false;
        av_frame_unref(m_frame);
    }
}

// The hand-over is this picture's.
void VideoStreamThread::send(const AVFrame& frame)
{
    QImage image = m_converter.convert(frame, m_handOver->displaySize());
    if (image.isNull())
        m_handOver->take();  // nothing went: the next picture may
    else
        emit onReader(QPixmap::fromImage(std::move(image)));
}

void VideoStreamThread::release()
{
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_codecContext);
    avformat_close_input(&m_formatContext);
    if (m_streamIo) {
        av_freep(&m_streamIo->buffer);
        avio_context_free(&m_streamIo);
    }
}
