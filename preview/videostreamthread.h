#pragma once

#include "platform/videoinput.h"
#include "preview/frameconverter.h"
#include "preview/jpegdecoder.h"
#include "preview/previewhandover.h"

#include <QMutex>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;

// The live preview's worker: opens the camera's capture input with FFmpeg,
// decodes its MJPEG with libjpeg-turbo at the size it is shown (FFmpeg
// decodes what libjpeg-turbo refuses, and raw formats) and hands pictures,
// already sized for the preview label, to the window, one at a time (see PreviewHandOver: whoever takes
// onReader must call handOver()->take() for each picture). Runs on a
// WorkerRunner's thread; `stop()` may come from any thread at any moment,
// before `start()` too.
class VideoStreamThread : public QObject
{
    Q_OBJECT

public:
    // The camera with this friendly name through its capture input (none:
    // FFmpeg opens "video=" + name).
    VideoStreamThread(const QString& name, std::optional<PreviewInput> input, QObject* parent = nullptr);
    ~VideoStreamThread() override;

    // Shared with the window: the label's size and the picture in flight.
    std::shared_ptr<PreviewHandOver> handOver() const { return m_handOver; }

signals:
    void workFinished();
    void workStart();
    void onReader(QPixmap pixmap);
    void onUpdateYuntaiValue();
    // The camera could not be opened because another program streams from
    // it; `holders` names them ("NAME (pid PID)", comma-separated), or is
    // empty when none could be seen. `sharable`: PipeWire offers the camera
    // (its stream failed this time), so the preview could share it.
    void cameraBusy(QString holders, bool sharable);

public slots:
    void start();
    void doWork();
    void stop();

private:
    bool openInput();
    void chooseSharedStream();
    bool openDecoder();
    void reportBusy();
    void captureLoop();
    bool decodePacket();
    bool decodeWithFfmpeg(bool offered);
    void send(const AVFrame& frame);
    void release();
    static int interrupted(void* opaque);
    static int readStream(void* opaque, std::uint8_t* buffer, int size);

    bool running() const;

    enum : int { kNotStarted, kRunning, kStopped };
    QMutex m_lock;
    std::atomic<int> m_running{kNotStarted};
    std::atomic<bool> m_opening{false};
    std::chrono::steady_clock::time_point m_openDeadline;
    std::shared_ptr<PreviewHandOver> m_handOver = std::make_shared<PreviewHandOver>();
    AVFormatContext* m_formatContext = nullptr;
    AVIOContext* m_streamIo = nullptr;  // custom I/O over m_input->stream
    int m_streamEndReason = 0;          // errno of the custom stream's end
    AVCodecContext* m_codecContext = nullptr;
    const AVCodec* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int m_videoStream = -1;
    JpegDecoder m_jpeg;
    int m_jpegEighths = 0;         // the scaling last logged
    bool m_jpegRefusalLogged = false;
    FrameConverter m_converter;
    QString m_inputName;
    QString m_sharedNode;  // PipeWire's node of the camera, where it has one
    QMap<QString, QString> m_sharedOptions;  // FFmpeg's options for PipeWire's stream
    std::optional<PreviewInput> m_input;
};
