/*
 * Builds the preview worker for the named camera, runs it on a WorkerRunner thread, and records
 * each picture the hand-over lets go of, with its size, its arrival time since start() and, when
 * examined, the one frame colour it shows. The constructor wires three worker and runner signals
 * into the state the getters read: the pictures, the finish time and the busy holders. start()
 * must come before waitFor() or idle(), since it starts the clock the pictures are timed by.
 * stop() bounds the wait for the thread and then lets in the worker's queued signals; the
 * destructor ends the whole program when that thread will not stop.
 */
#include "preview_run.h"

#include "frame_payload.h"
#include "preview/previewinputlookup.h"
#include "preview/videostreamthread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace rig {

namespace {

// The frame colour every pixel of the picture shows (the converter's
// rounding may differ by a step from pixel to pixel), or -1 with the first
// pixel that shows another.
int flatFrameColour(const QImage &image, QRgb &stray)
{
    if (image.isNull())
        return -1;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // Each distinct pixel value is looked up by frameColourIndex once and then served from the
    // map, not once per pixel.
    std::map<QRgb, int> seen;  // a flat picture has a few distinct values only
    // -2 means no pixel is seen yet; the first pixel's index becomes the colour every later pixel
    // must match.
    int colour = -2;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            auto at = seen.find(row[x]);
            if (at == seen.end())
                at = seen.emplace(row[x], frameColourIndex(qRed(row[x]), qGreen(row[x]), qBlue(row[x]))).first;
            if (colour == -2)
                colour = at->second;
            // A pixel that matches no frame colour (index below 0) fails even when it is the
            // first, since colour then holds that negative index.
            if (at->second < 0 || at->second != colour) {
                stray = row[x];
                return -1;
            }
        }
    }
    return colour;
}

} // namespace

PreviewRun::PreviewRun(VideoInputPort &inputs, const QString &cameraName, const QSize &displaySize, Pictures pictures)
    : m_worker(new VideoStreamThread(cameraName, previewInputFor(inputs, cameraName))), m_handOver(m_worker->handOver()),
      m_runner(m_worker, QStringLiteral("preview"))
{
    m_handOver->setDisplaySize(displaySize);
    // With m_runner as context object the lambda runs on m_runner's thread, not the worker's; a
    // picture that take() refuses is not recorded at all.
    QObject::connect(m_worker, &VideoStreamThread::onReader, &m_runner, [this, pictures](const QPixmap &pixmap) {
        if (!m_handOver->take())
            return;
        if (pictures == Pictures::Counted) {
            m_pictures.push_back(Picture{pixmap.size(), -1, 0, m_clock.elapsed()});
            return;
        }
        const QImage image = pixmap.toImage();
        Picture picture{image.size(), -1, 0, m_clock.elapsed()};
        picture.frameColour = flatFrameColour(image, picture.strayPixel);
        m_pictures.push_back(picture);
    });
    QObject::connect(&m_runner, &WorkerRunner::finished, &m_runner, [this] { m_finishedAtMs = m_clock.elapsed(); });
    QObject::connect(m_worker, &VideoStreamThread::cameraBusy, &m_runner, [this](const QString &holders) {
        m_busy = true;
        m_busyHolders = holders;
    });
}

PreviewRun::~PreviewRun()
{
    // The wait is bounded at five seconds; _Exit skips destructors and exit handlers, so the stuck
    // thread is never waited for, and stdout is flushed by hand first because _Exit would not
    // flush it.
    if (m_runner.isRunning() && stop(5000) < 0) {
        // The verdicts are printed already.
        std::printf("rig-preview-client: the preview thread did not end\n");
        std::fflush(stdout);
        std::_Exit(1);
    }
}

void PreviewRun::start()
{
    m_clock.start();
    m_runner.start();
}

bool PreviewRun::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The 20 ms timer quits the nested loop, so done() and the timeout are re-checked at least
    // every 20 ms; a 50 ms timeout returns after about three ticks.
    tick.start(20);
    while (!done() && waited.elapsed() < timeoutMs)
        loop.exec();
    return done();
}

qint64 PreviewRun::stop(int boundMs)
{
    QElapsedTimer stopping;
    stopping.start();
    if (!m_runner.stop(boundMs))
        return -1;
    const qint64 took = stopping.elapsed();
    // The worker's last signals are queued to this thread: let them in.
    QCoreApplication::processEvents();
    return took;
}

} // namespace rig
