#include "preview_checks.h"

#include "capture_node.h"
#include "frame_payload.h"
#include "preview_cost.h"
#include "preview_run.h"

#include "preview/previewinputlookup.h"

#include <QProcess>
#include <QSize>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <set>
#include <string>


namespace rig {

namespace {

// A label of another shape than the picture: the pictures must keep theirs.
const QSize kDisplaySize(480, 360);
const QSize kPictureSize(480, 270);
constexpr int kPicturesWanted = 10;
constexpr int kFirstPicturesWaitMs = 40000;  // the worker gives up opening after 10 s; TCG is slow
// uvcvideo holds up to 32 frames, and the decoder one or two more: the
// drain is bounded by that count; the time cap only guards against a
// stream that never stalled (on a loaded host the guest decodes barely one
// picture a second).
constexpr size_t kHeldFrames = 36;
constexpr int kDrainCapMs = 100000;
constexpr int kQuietMs = 1500;           // no picture for that long: the held frames are all shown
constexpr int kStalledWatchMs = 1500;
constexpr int kStopBoundMs = 2000;
constexpr int kUnplugBoundMs = 10000;

std::string seconds(qint64 ms)
{
    return QString::number(ms / 1000.0, 'f', 2).toStdString() + " s";
}

void checkPictures(Checklist &checks, const std::vector<PreviewRun::Picture> &pictures)
{
    QStringList sizes;
    QStringList colours;
    std::set<int> distinct;
    bool allSized = true;
    bool allFrames = true;
    for (const PreviewRun::Picture &p : pictures) {
        allSized = allSized && p.size == kPictureSize;
        allFrames = allFrames && p.frameColour >= 0;
        if (p.size != kPictureSize)
            sizes << QStringLiteral("%1x%2").arg(p.size.width()).arg(p.size.height());
        colours << (p.frameColour >= 0 ? QString::number(p.frameColour)
                                       : QStringLiteral("#%1").arg(p.strayPixel & 0xFFFFFF, 6, 16, QLatin1Char('0')));
        distinct.insert(p.frameColour);
    }
    checks.check("preview: every picture fits the label, keeping the camera's 16:9", allSized,
                 QStringLiteral("%1x%2 for a %3x%4 label%5")
                     .arg(kPictureSize.width()).arg(kPictureSize.height())
                     .arg(kDisplaySize.width()).arg(kDisplaySize.height())
                     .arg(allSized ? QString() : QStringLiteral(", but ") + sizes.join(QLatin1Char(' ')))
                     .toStdString());
    // Frames may be dropped, so the colours need not be consecutive, but a
    // live stream shows more than one frame.
    checks.check("preview: the pictures are the camera's frames, flat in their frame's colour",
                 allFrames && distinct.size() > 1,
                 "frame numbers modulo " + std::to_string(kFrameColourCount) + " (#rrggbb: a pixel of no frame's colour): " +
                     colours.join(QLatin1Char(' ')).toStdString());
}

// Waits for the first pictures and checks them; false when none came.
bool checkDecoding(Checklist &checks, PreviewRun &run)
{
    const auto &pictures = run.pictures();
    const bool decoded =
        run.waitFor([&] { return pictures.size() >= size_t(kPicturesWanted) || run.finished(); },
                    kFirstPicturesWaitMs) &&
        pictures.size() >= size_t(kPicturesWanted);
    std::string detail = std::to_string(pictures.size()) + " pictures in " + seconds(run.elapsedMs());
    if (!pictures.empty()) {
        const qint64 span = pictures.back().atMs - pictures.front().atMs;
        detail += ", the first after " + seconds(pictures.front().atMs);
        if (pictures.size() > 1 && span > 0)
            detail += ", then " + QString::number((pictures.size() - 1) * 1000.0 / span, 'f', 1).toStdString() +
                      " per second";
    }
    if (run.finished())
        detail += "; the worker ended by itself";
    if (!checks.check("preview: pictures decoded from the camera's 1920x1080 MJPEG", decoded, detail))
        return false;
    checkPictures(checks, pictures);
    return true;
}

// The camera stops sending: the frames it had sent are still shown (uvcvideo
// holds up to 32 while the decoder lags), then nothing; then the stop.
void checkStalledStop(Checklist &checks, PreviewRun &run, pid_t devicePid)
{
    const auto &pictures = run.pictures();
    kill(devicePid, SIGUSR1);
    const size_t atStall = pictures.size();
    const qint64 stalledAt = run.elapsedMs();
    size_t before = 0;
    do {
        before = pictures.size();
        run.idle(kQuietMs);
    } while (pictures.size() != before && pictures.size() - atStall <= kHeldFrames
             && run.elapsedMs() - stalledAt < kDrainCapMs);
    const qint64 cpuBefore = ownCpuMs();
    const qint64 wallBefore = run.elapsedMs();
    run.idle(kStalledWatchMs);
    const double cpuShare = double(ownCpuMs() - cpuBefore) / double(run.elapsedMs() - wallBefore);
    checks.check("preview: a stalled stream brings no pictures and does not spin",
                 pictures.size() == before && before - atStall <= kHeldFrames && !run.finished() && cpuShare < 0.5,
                 std::to_string(before - atStall) + " pictures already sent shown in " +
                     seconds(wallBefore - stalledAt) + ", then " + std::to_string(pictures.size() - before) + " in " +
                     seconds(kStalledWatchMs) + ", the program using " + std::to_string(int(cpuShare * 100)) +
                     " % of the processor");

    const qint64 stopMs = run.stop(5000);
    checks.check("preview: stop with a stalled stream ends the worker's thread within " +
                     std::to_string(kStopBoundMs) + " ms",
                 stopMs >= 0 && stopMs <= kStopBoundMs && run.finished(),
                 stopMs < 0 ? "not ended within 5 s" : "ended in " + std::to_string(stopMs) + " ms");
}

// The camera sends again and a new preview opens the node anew; then the
// camera leaves the bus while that preview runs.
void checkResumeAndUnplug(Checklist &checks, VideoInputPort &inputs, const QString &cameraName, pid_t devicePid)
{
    kill(devicePid, SIGUSR2);
    PreviewRun run(inputs, cameraName, kDisplaySize);
    run.start();
    const auto &pictures = run.pictures();
    const bool resumed =
        run.waitFor([&] { return pictures.size() >= 3 || run.finished(); }, kFirstPicturesWaitMs) &&
        pictures.size() >= 3;
    if (!checks.check("preview: a new preview after the stop shows pictures again", resumed,
                      std::to_string(pictures.size()) + " pictures in " + seconds(run.elapsedMs())))
        return;

    const qint64 unpluggedAt = run.elapsedMs();
    kill(devicePid, SIGTERM);
    const bool ended = run.waitFor([&] { return run.finished(); }, kUnplugBoundMs);
    checks.check("preview: an unplugged camera ends the preview by itself", ended,
                 ended ? "the worker ended " + std::to_string(run.finishedAtMs() - unpluggedAt) +
                             " ms after the unplug"
                       : "still running " + seconds(kUnplugBoundMs) + " after the unplug");
}

// A meeting program streams from the bar (here a second copy of this client
// previewing it): the preview's open fails with uvcvideo's EBUSY, it says so
// once, naming that process, and ends without a retry.
void checkBusyCamera(Checklist &checks, VideoInputPort &inputs, const QString &cameraName, pid_t devicePid)
{
    kill(devicePid, SIGUSR2);
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--hold-camera"), cameraName});
    const bool holding = holder.waitForStarted(5000) && holder.waitForReadyRead(kFirstPicturesWaitMs) &&
                         holder.readAll().contains("holding");
    if (!checks.check("preview: a second process streams from the bar", holding,
                      holding ? "pid " + std::to_string(holder.processId()) : "it did not get pictures"))
        return;
    PreviewRun run(inputs, cameraName, kDisplaySize);
    run.start();
    const bool ended = run.waitFor([&] { return run.finished(); }, kUnplugBoundMs);
    const QString named = QStringLiteral("(pid %1)").arg(holder.processId());
    checks.check("preview: a camera held by another process is reported, naming it, without a retry",
                 ended && run.busy() && run.busyHolders().contains(named) && run.pictures().empty(),
                 (ended ? "ended after " + seconds(run.finishedAtMs()) : std::string("still running")) +
                     ", holders: \"" + run.busyHolders().toStdString() + "\"");
    holder.terminate();
    if (!holder.waitForFinished(5000))
        holder.kill();
}

} // namespace

// The second process of checkBusyCamera: previews the camera and, once the
// pictures come, says "holding" and keeps streaming until it is ended.
int holdCamera(VideoInputPort &inputs, const QString &cameraName)
{
    PreviewRun run(inputs, cameraName, kDisplaySize);
    run.start();
    if (!run.waitFor([&] { return !run.pictures().empty() || run.finished(); }, kFirstPicturesWaitMs) ||
        run.pictures().empty())
        return 1;
    std::printf("holding\n");
    std::fflush(stdout);
    run.waitFor([] { return false; }, 24 * 3600 * 1000);
    return 0;
}

void checkPreview(Checklist &checks, VideoInputPort &inputs, const QString &cameraName, pid_t devicePid)
{
    const QString node = captureNode(cameraName);
    const auto input = previewInputFor(inputs, cameraName);
    const bool onNode = input && input->format == QLatin1String("video4linux2") && !node.isEmpty() &&
                        input->device == node && !input->stream;
    if (!checks.check("preview: the bar's input is FFmpeg's video4linux2 on its capture node", onNode,
                      input ? (input->format + QLatin1Char(' ') + input->device + QStringLiteral(", capture node ") +
                               node).toStdString()
                            : "no input for \"" + cameraName.toStdString() + "\""))
        return;
    // The direct path's cost, to set beside the one through PipeWire.
    printPreviewCost("directly over V4L2", measurePreviewCost(inputs, cameraName, {}));
    {
        PreviewRun run(inputs, cameraName, kDisplaySize);
        run.start();
        if (!checkDecoding(checks, run))
            return;
        checkStalledStop(checks, run, devicePid);
    }
    checkBusyCamera(checks, inputs, cameraName, devicePid);
    checkResumeAndUnplug(checks, inputs, cameraName, devicePid);
}

} // namespace rig
