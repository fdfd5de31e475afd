#pragma once

#include "platform/videoinput.h"
#include "preview/frameconverter.h"

#include <QMutex>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <atomic>
#include <chrono>
#include <optional>

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;

// The live preview's worker: opens the camera's capture input with FFmpeg,
// decodes its MJPEG and hands each picture, already sized for the preview
// label, to the window. Lives in a QThread of its own; `stop()` is called
// from the GUI thread while `doWork()` runs.
class VideoStreamThread : public QObject
{
    Q_OBJECT

public:
    // The capture input of the camera with this friendly name, as the
    // installed platform offers it.
    explicit VideoStreamThread(const QString& name, QObject* parent = nullptr);
    // A given input (a recorded stream, for measurements).
    VideoStreamThread(const QString& name, std::optional<PreviewInput> input, QObject* parent = nullptr);
    ~VideoStreamThread() override;

    // The size of the label the pictures are shown in; any thread.
    void setDisplaySize(const QSize& size);

signals:
    void workFinished();
    void workStart();
    void onReader(QPixmap pixmap);
    void onUpdateYuntaiValue();

public slots:
    void start();
    void doWork();
    void stop();

private:
    bool openInput();
    bool openDecoder();
    void captureLoop();
    bool decodePacket();
    void release();
    QSize displaySize() const;
    static int interrupted(void* opaque);
    static int readStream(void* opaque, std::uint8_t* buffer, int size);

    QMutex m_lock;
    std::atomic<int> m_running{0};
    std::atomic<bool> m_opening{false};
    std::chrono::steady_clock::time_point m_openDeadline;
    std::atomic<int> m_displayWidth{0};
    std::atomic<int> m_displayHeight{0};
    AVFormatContext* m_formatContext = nullptr;
    AVIOContext* m_streamIo = nullptr;  // custom I/O over m_input->stream
    AVCodecContext* m_codecContext = nullptr;
    const AVCodec* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int m_videoStream = -1;
    FrameConverter m_converter;
    QString m_inputName;
    std::optional<PreviewInput> m_input;
};
