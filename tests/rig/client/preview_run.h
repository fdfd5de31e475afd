// One live preview run as the window runs it: the preview worker for the
// camera's name on a WorkerRunner's thread, stopped with a bounded wait; the pictures it hands over
// are looked at on the application's thread as they come.
#pragma once

#include <QElapsedTimer>
#include <QRgb>
#include <QSize>
#include <QString>

#include "app/workerrunner.h"
#include "preview/previewhandover.h"

#include <functional>
#include <memory>
#include <vector>

class VideoStreamThread;

class VideoInputPort;

namespace rig {

class PreviewRun {
public:
    struct Picture {
        QSize size;
        int frameColour;  // the frame number modulo 16 it shows; -1 when not flat in one frame colour (or not examined)
        QRgb strayPixel;  // with -1: the first pixel of another colour
        qint64 atMs;      // since start()
    };

    // What is done with each picture on the application's thread: looked at
    // (its size and frame colour, a scan of every pixel), or only counted,
    // as when the preview's own cost is measured.
    enum class Pictures { Examined, Counted };

    // The camera with this name among `inputs`.
    PreviewRun(VideoInputPort &inputs, const QString &cameraName, const QSize &displaySize,
               Pictures pictures = Pictures::Examined);
    // Stops a worker still running; a thread that does not end ends the program.
    ~PreviewRun();
    PreviewRun(const PreviewRun &) = delete;
    PreviewRun &operator=(const PreviewRun &) = delete;

    void start();
    // Runs the event loop until `done` holds or `timeoutMs` passed; returns done().
    bool waitFor(const std::function<bool()> &done, int timeoutMs);
    // Runs the event loop for `ms`.
    void idle(int ms) { waitFor([] { return false; }, ms); }
    // The window's stop; the milliseconds until the thread ended, or -1 when it
    // had not ended within `boundMs`.
    qint64 stop(int boundMs);

    const std::vector<Picture> &pictures() const { return m_pictures; }
    // The worker reported its end (a stop, or the camera went away).
    bool finished() const { return m_finishedAtMs >= 0; }
    // The worker found the camera held by another program: who, as it names them.
    bool busy() const { return m_busy; }
    QString busyHolders() const { return m_busyHolders; }
    qint64 finishedAtMs() const { return m_finishedAtMs; }
    qint64 elapsedMs() const { return m_clock.elapsed(); }

private:
    VideoStreamThread *m_worker; // deleted by the runner as its work ends
    std::shared_ptr<PreviewHandOver> m_handOver;
    WorkerRunner m_runner;
    QElapsedTimer m_clock;
    std::vector<Picture> m_pictures;
    qint64 m_finishedAtMs = -1;
    bool m_busy = false;
    QString m_busyHolders;
};

} // namespace rig
