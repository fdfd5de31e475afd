// Measures the live preview in the program's window against FFmpeg's bare
// decode of the same clip: CPU per displayed frame at three window sizes,
// frames shown per second at 30 per second, the stop at several moments and
// resident memory. `make
// bench` runs it on 300 frames; the test suite runs it on a few to see that
// it works.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>
#include <sys/resource.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "bench/clipstream.h"
#include "bench/syntheticclip.h"
#include "platform/multipartjpeg.h"
#include "platform/platform.h"
#include "platform/sim/simplatform.h"
#include "preview/jpegdecoder.h"
#include "preview/previewhandover.h"
#include "preview/videostreamthread.h"
#include "ui/mainwindow.h"
#include "ui/previewpane.h"

namespace {

const int kRounds = 5;
// The clip's pace in the CPU runs: quicker than a camera, slow enough that
// the window takes nearly every picture, so that the figures are those of
// shown pictures, not of pictures dropped before their decode.
const int kCpuRunFramesPerSecond = 100;

// The window's frame sizes measured: the first is the one the other figures
// are taken at, and the one the other sizes' GUI thread is compared with.
const struct WindowSize
{
    const char* name;
    QSize frame;
} kWindowSizes[] = {
    {"800 x 450 preview", QSize(1602, 900)},
    {"1440 wide (the default window)", QSize(1440, 772)},
    {"maximised on a 1920 x 1080 screen", QSize(1920, 1080)},
};

double cpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// FFmpeg's MJPEG decoder on every frame, one thread, at full size or
// reduced (lowres): CPU seconds per frame.
double bareDecode(const QList<QByteArray>& clip, int lowres)
{
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    context->thread_count = 1;
    context->lowres = lowres;
    avcodec_open2(context, decoder, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (const QByteArray& jpeg : clip) {
        av_new_packet(packet, int(jpeg.size()));
        memcpy(packet->data, jpeg.constData(), size_t(jpeg.size()));
        avcodec_send_packet(context, packet);
        while (avcodec_receive_frame(context, frame) == 0)
            av_frame_unref(frame);
        av_packet_unref(packet);
    }
    const double spent = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return spent / clip.size();
}

// libjpeg-turbo's decode for the preview label to planar YUV, as the worker
// does it: CPU seconds per frame.
double bareScaledDecode(const QList<QByteArray>& clip, const QSize& label)
{
    JpegDecoder decoder;
    const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (const QByteArray& jpeg : clip)
        decoder.decode(reinterpret_cast<const std::uint8_t*>(jpeg.constData()), std::size_t(jpeg.size()), label);
    return (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start) / clip.size();
}

// The program's window over a simulated bar, sized for an 800 x 450
// preview area (see resize), its style sheet applied: the pictures go the way they go in
// the window, through its preview slot to its styled preview label, and are
// painted when the window repaints.
struct BenchWindow
{
    QTemporaryDir home;  // the window's profiles and upgrade locks, not the user's
    std::unique_ptr<SimPlatform> platform = std::make_unique<SimPlatform>();
    std::unique_ptr<MainWindow> window;
    PreviewPane* pane = nullptr;
    QLabel* label = nullptr;
    int paints = 0;  // of the preview label
    double paintCpu = 0;  // the GUI thread's CPU seconds in them

    BenchWindow()
    {
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
        platform->system().plugVideoBar(0);
        window = std::make_unique<MainWindow>(nullptr, *platform);
        window->setMinimumSize(0, 0);
        window->showNormal();
        pane = window->findChild<PreviewPane*>();
        label = window->findChild<QLabel*>(QStringLiteral("labPreview"));
        label->installEventFilter(&paintCounter);
        resize(kWindowSizes[0].frame);
    }
    // Waits for the layout to give the preview label its new size.
    void resize(const QSize& frame)
    {
        window->resize(frame);
        QElapsedTimer waited;
        waited.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        while (label->size() != pane->area() && waited.elapsed() < 2000);
    }
    ~BenchWindow() { window.reset(); }

    // Counts the label's paints and times them: the filter, installed last
    // and so asked first, delivers each paint itself, so that its end is
    // seen (the label's other filters take no paint events).
    struct PaintCounter : QObject
    {
        BenchWindow* bench;
        explicit PaintCounter(BenchWindow* window) : bench(window) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() != QEvent::Paint)
                return false;
            const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            watched->event(event);
            bench->paintCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
            ++bench->paints;
            return true;
        }
    } paintCounter{this};
};

// One preview run in the window: the worker in its thread reads the stream,
// the window shows what it hands over.
struct PreviewRun
{
    BenchWindow& bench;
    VideoStreamThread* worker;  // the pane's once started; gone once the run ended
    std::shared_ptr<PreviewHandOver> handOver;
    QObject context;  // the run's connections end with it
    int shown = 0;
    int paintsBefore = 0;
    double paintCpuBefore = 0;
    bool ended = false;
    // CPU seconds of the pipeline's two threads over the whole run, each by
    // its own clock, so that no other thread of the process is counted.
    double workerCpu = 0;
    double guiCpu = 0;
    QElapsedTimer sinceFirst;
    qint64 lastShownMs = 0;
    QElapsedTimer sinceStart;  // the thread's start, as a click's delay ends
    qint64 firstShownMs = -1;

    PreviewRun(BenchWindow& window, std::shared_ptr<ClipStream> stream)
        : bench(window)
        , worker(new VideoStreamThread(QStringLiteral("clip"),
                                       PreviewInput{QString::fromLatin1(MultipartJpeg::kInputFormat), QString(),
                                                    std::move(stream), {}, {}}))
        , handOver(worker->handOver())
    {
        // Runs on the worker's thread as its loop ends: that thread's own clock.
        QObject::connect(
            worker, &VideoStreamThread::workFinished, worker,
            [this] { workerCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID); }, Qt::DirectConnection);
        QObject::connect(worker, &VideoStreamThread::workFinished, &context, [this] { ended = true; });
        // After the window's own slot, which is connected first.
        QObject::connect(bench.pane, &PreviewPane::picture, &context, [this] {
            if (shown++ == 0) {
                sinceFirst.start();
                firstShownMs = sinceStart.elapsed();
            }
            lastShownMs = sinceFirst.elapsed();
        });
    }
    ~PreviewRun() { bench.pane->stopByUser(); }

    void start()
    {
        paintsBefore = bench.paints;
        paintCpuBefore = bench.paintCpu;
        sinceStart.start();
        bench.pane->start(worker);
    }
    int painted() const { return bench.paints - paintsBefore; }
    double paintedCpu() const { return bench.paintCpu - paintCpuBefore; }

    void runToEnd()
    {
        const double guiStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        start();
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Frames still queued, then the paints they asked for.
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
        guiCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - guiStart;
    }
};

void dropDebugMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // The offscreen platform's note on every resize of the window.
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    if (type != QtDebugMsg || qEnvironmentVariableIsSet("PREVIEW_BENCH_DEBUG"))
        fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);
    qInstallMessageHandler(dropDebugMessages);
    int frames = 300;
    const QStringList arguments = app.arguments();
    const int framesAt = arguments.indexOf(QStringLiteral("--frames"));
    if (framesAt > 0 && framesAt + 1 < arguments.size())
        frames = qMax(2, arguments[framesAt + 1].toInt());

    // Its own bound: a stream that never ends or a worker that never stops
    // ends the bench with a message instead of holding whoever runs it.
    const int limitSeconds = 60 + frames;
    std::thread([limitSeconds] {
        std::this_thread::sleep_for(std::chrono::seconds(limitSeconds));
        fprintf(stderr, "preview bench: not done after %d s, given up\n", limitSeconds);
        std::_Exit(2);
    }).detach();

    const double rssStart = residentMiB();
    const QList<QByteArray> clip = SyntheticClip::make(frames);
    if (clip.size() != frames) {
        fprintf(stderr, "preview bench: could not make the clip\n");
        return 1;
    }
    qint64 bytes = 0;
    for (const QByteArray& jpeg : clip)
        bytes += jpeg.size();

    // Other work on the machine only ever adds to a figure: each is the
    // best of a few runs, the reference and the pipeline taken in turns.
    BenchWindow bench;
    const int sizes = int(sizeof kWindowSizes / sizeof kWindowSizes[0]);
    struct SizeFigures
    {
        QSize label;
        double pipeline = 1e9, worker = 0, gui = 0, paint = 0;
        int shown = 0, painted = 0;
        // The GUI thread's per displayed frame beside the label's paints.
        double rest() const { return gui - paint * painted / qMax(1, shown); }
    };
    std::vector<SizeFigures> figures(sizes);
    double reference = 1e9, halfSize = 1e9, scaled = 1e9;
    bool allAccounted = true;  // every frame shown or dropped, none lost
    for (int round = 0; round < kRounds; ++round) {
        reference = qMin(reference, bareDecode(clip, 0));
        halfSize = qMin(halfSize, bareDecode(clip, 1));
        scaled = qMin(scaled, bareScaledDecode(clip, QSize(800, 450)));
        for (int size = 0; size < sizes; ++size) {
            bench.resize(kWindowSizes[size].frame);
            PreviewRun run(bench, std::make_shared<ClipStream>(clip, kCpuRunFramesPerSecond));
            run.runToEnd();
            allAccounted = allAccounted && run.shown + run.handOver->dropped() == frames && run.painted() > 0;
            SizeFigures& best = figures[size];
            best.label = bench.label->size();
            const double perFrame = (run.workerCpu + run.guiCpu) / qMax(1, run.shown);
            if (perFrame < best.pipeline) {
                best.pipeline = perFrame;
                best.worker = run.workerCpu / qMax(1, run.shown);
                best.gui = run.guiCpu / qMax(1, run.shown);
                best.shown = run.shown;
                best.painted = run.painted();
                best.paint = run.paintedCpu() / qMax(1, run.painted());
            }
        }
    }
    bench.resize(kWindowSizes[0].frame);

    double shownPerSecond = 0;
    qint64 firstShownMs = -1;
    {
        PreviewRun run(bench, std::make_shared<ClipStream>(clip, 30));
        run.runToEnd();
        if (run.shown > 1 && run.lastShownMs > 0)
            shownPerSecond = (run.shown - 1) * 1000.0 / run.lastShownMs;
        firstShownMs = run.firstShownMs;
    }

    // The stop at several moments of the worker's life; its worst counts.
    QStringList stops;
    double worstStopMs = 0;
    const int stallAt = qMin(frames - 1, 10);
    const struct
    {
        const char* moment;
        int stallAt;  // the source delivers nothing from this frame on
        int runMs;    // how long after the start the stop comes (-1: once the stall began)
    } moments[] = {{"at the start", -1, 0}, {"while opening", 0, 300}, {"while running", -1, 200},
                   {"stalled", stallAt, -1}};
    for (const auto& moment : moments) {
        auto stream = std::make_shared<ClipStream>(clip, 30, moment.stallAt);
        PreviewRun run(bench, stream);
        run.start();
        QElapsedTimer waited;
        waited.start();
        if (moment.runMs < 0) {
            while (stream->framesSent() < moment.stallAt && waited.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(300);  // well inside the stall
        } else {
            while (waited.elapsed() < moment.runMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        QElapsedTimer clock;
        clock.start();
        bench.pane->stopByUser();  // the stop icon's
        const double stopMs = clock.nsecsElapsed() / 1e6;
        worstStopMs = qMax(worstStopMs, stopMs);
        stops << QStringLiteral("%1 %2").arg(QString::fromLatin1(moment.moment)).arg(stopMs, 0, 'f', 1);
    }

    // The GUI thread blocked (as by a long task on it) while the camera
    // keeps sending: one picture waits for it, the rest are dropped, and
    // memory stays flat.
    double blockedGrowthMiB = 0;
    int blockedDropped = 0;
    {
        const int blockMs = frames >= 100 ? 5000 : 1000;
        QList<QByteArray> looped;
        while (looped.size() < (blockMs / 1000 + 2) * 30)
            looped.append(clip);
        PreviewRun run(bench, std::make_shared<ClipStream>(looped, 30));
        run.start();
        QElapsedTimer waited;
        waited.start();
        while (run.shown == 0 && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const double before = residentMiB();
        QThread::msleep(static_cast<unsigned long>(blockMs));
        blockedGrowthMiB = residentMiB() - before;
        QCoreApplication::processEvents();
        blockedDropped = run.handOver->dropped();
        bench.pane->stopByUser();
        printf("GUI thread blocked for %d ms while %d frames came: resident memory grew by %.1f MiB (limit 16), "
               "%d pictures dropped\n",
               blockMs, blockMs * 30 / 1000, blockedGrowthMiB, blockedDropped);
    }
    const double rssEnd = residentMiB();

    printf("preview benchmark (best of %d runs): %d frames of %dx%d MJPEG 4:2:2 (%.0f KiB per frame), the window's "
           "styled preview label, the clip at %d frames per second\n",
           kRounds, frames, SyntheticClip::kWidth, SyntheticClip::kHeight, bytes / 1024.0 / frames,
           kCpuRunFramesPerSecond);
    printf("reference, FFmpeg full-size decode, 1 thread: %.2f ms CPU per frame\n", reference * 1000);
    printf("for comparison, the same decode at half size (lowres 1): %.2f ms CPU per frame; libjpeg-turbo's decode "
           "for an 800 x 450 label (4/8) to planar YUV: %.2f ms\n",
           halfSize * 1000, scaled * 1000);
    for (int size = 0; size < sizes; ++size) {
        const SizeFigures& at = figures[size];
        printf("window %s, preview label %dx%d:\n", kWindowSizes[size].name, at.label.width(), at.label.height());
        printf("  preview pipeline (read, decode, convert, hand-over, the window's slot, repaint): %.2f ms CPU per "
               "displayed frame, %d of %d frames displayed, %d paints of the label; ratio pipeline / reference: "
               "%.2f\n",
               at.pipeline * 1000, at.shown, frames, at.painted, at.pipeline / reference);
        printf("  the worker's thread (read, decode, convert): %.2f ms, the GUI thread (hand-over, slot, repaint and "
               "the window's other work meanwhile): %.2f ms (%+.0f %% against the %s), each by its own CPU clock\n",
               at.worker * 1000, at.gui * 1000, (at.gui / figures[0].gui - 1) * 100, kWindowSizes[0].name);
        printf("  of the GUI thread's: the label's paint (the picture copied into the window's backing store) %.2f ms "
               "per paint (%+.0f %%), the rest %.2f ms per displayed frame (%+.0f %%)\n",
               at.paint * 1000, (at.paint / figures[0].paint - 1) * 100, at.rest() * 1000,
               (at.rest() / figures[0].rest() - 1) * 100);
    }
    printf("paced at 30 frames per second: %.1f frames shown per second, the first %lld ms after the worker's start\n",
           shownPerSecond, static_cast<long long>(firstShownMs));
    printf("stop: %.1f ms at worst until the worker's thread has ended (%s ms)\n", worstStopMs,
           qPrintable(stops.join(QStringLiteral(", "))));
    printf("resident memory: %.1f MiB at start, %.1f MiB after the clip\n", rssStart, rssEnd);
    return allAccounted && blockedGrowthMiB < 16 ? 0 : 1;
}
