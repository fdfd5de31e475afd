// One live preview run as the window runs it: the preview worker for the
// camera's name in a QThread of its own, started by the thread's start and
// stopped with stop(), quit and a bounded wait; the pictures it hands over
// are looked at on the application's thread as they come.
#pragma once

#include <QElapsedTimer>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QThread>

#include <functional>
#include <vector>

class VideoStreamThread;

namespace rig {

class PreviewRun {
public:
    struct Picture {
        QSize size;
        int frameColour;  // the frame number modulo 16 it shows; -1 when not flat in one frame colour
        QRgb strayPixel;  // with -1: the first pixel of another colour
        qint64 atMs;      // since start()
    };

    PreviewRun(const QString &cameraName, const QSize &displaySize);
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
    qint64 finishedAtMs() const { return m_finishedAtMs; }
    qint64 elapsedMs() const { return m_clock.elapsed(); }

private:
    QThread m_thread;
    VideoStreamThread *m_worker;
    QElapsedTimer m_clock;
    std::vector<Picture> m_pictures;
    qint64 m_finishedAtMs = -1;
};

} // namespace rig
