#include "pipewire_checks.h"

#include "capture_node.h"
#include "frame_payload.h"
#include "preview_cost.h"
#include "preview_run.h"

#include "platform/linux/pipewirecameras.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QSize>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

namespace rig {

namespace {

const QSize kDisplaySize(480, 360);
// Under TCG the session manager publishes the node seconds after its start.
constexpr int kNodeWaitMs = 30000;
constexpr int kListTimeoutMs = 2000;
constexpr int kFirstPicturesWaitMs = 40000;
constexpr int kReaderStartMs = 60000;  // GStreamer's first start scans its plugins
constexpr int kSharedMs = 10000;
// A gap in either reader's frames: a pause over 4 times its usual interval
// (the median; a TCG guest's pace follows the host's load) and over 3 s.
constexpr qint64 kGapIntervals = 4;
constexpr qint64 kGapFloorMs = 3000;
constexpr int kUnplugBoundMs = 10000;
constexpr int kReaderEndMs = 5000;
constexpr int kStreamGoneMs = 10000;
// The node name of the preview's stream in the daemon.
const char kPreviewNodeName[] = "oria-preview";

const char kThroughPipeWire[] = "preview through PipeWire: node ";

// The worker's log line saying it reads PipeWire's node (it logs from its
// own thread).
QMutex g_logLock;
QString g_choiceLogged;
QtMessageHandler g_nextHandler = nullptr;

void keepPipeWireChoice(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String(kThroughPipeWire))) {
        QMutexLocker lock(&g_logLock);
        g_choiceLogged = message;
    }
    if (g_nextHandler)
        g_nextHandler(type, context, message);
}

// Watches the log while it lives.
struct LogWatch {
    LogWatch() { g_nextHandler = qInstallMessageHandler(keepPipeWireChoice); }
    ~LogWatch() { qInstallMessageHandler(g_nextHandler); }
    LogWatch(const LogWatch &) = delete;
    LogWatch &operator=(const LogWatch &) = delete;
};

QString choiceLogged()
{
    QMutexLocker lock(&g_logLock);
    return g_choiceLogged;
}

void forgetChoice()
{
    QMutexLocker lock(&g_logLock);
    g_choiceLogged.clear();
}

std::string seconds(qint64 ms)
{
    return QString::number(ms / 1000.0, 'f', 2).toStdString() + " s";
}

// How the frames came in [from, to], given their times.
struct Pace {
    int frames = 0;
    qint64 longestPause = 0;  // the window's ends count as frames
    qint64 allowedPause = kGapFloorMs;
};

Pace paceOf(const std::vector<qint64> &times, qint64 from, qint64 to)
{
    Pace pace;
    std::vector<qint64> intervals;
    qint64 last = from;
    for (qint64 at : times) {
        if (at < from || at > to)
            continue;
        ++pace.frames;
        if (pace.frames > 1)
            intervals.push_back(at - last);
        pace.longestPause = std::max(pace.longestPause, at - last);
        last = at;
    }
    pace.longestPause = std::max(pace.longestPause, to - last);
    if (!intervals.empty()) {
        std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
        pace.allowedPause = std::max(kGapFloorMs, kGapIntervals * intervals[intervals.size() / 2]);
    }
    return pace;
}

std::string paceText(const Pace &pace)
{
    return "the longest pause " + std::to_string(pace.longestPause) + " ms (a gap: over " +
           std::to_string(pace.allowedPause) + " ms)";
}

// The frame numbers of the camera's JPEGs in `bytes` (each carries its number
// in a comment), in the order they were written; a number cut off at the
// end does not count.
std::vector<unsigned long> frameNumbers(const QByteArray &bytes)
{
    std::vector<unsigned long> numbers;
    const QByteArray prefix(kFrameCommentPrefix);
    for (int at = bytes.indexOf(prefix); at >= 0; at = bytes.indexOf(prefix, at + 1)) {
        int end = at + prefix.size();
        while (end < bytes.size() && bytes.at(end) >= '0' && bytes.at(end) <= '9')
            ++end;
        if (end < bytes.size())
            numbers.push_back(bytes.mid(at + prefix.size(), end - at - prefix.size()).toULong());
    }
    return numbers;
}

// The program's lookup of the camera's node, by the capture node's path
// only, asked again until the session manager has published it.
std::optional<PipeWireCameraNode> waitForNode(const QString &captureNode, QStringList &sources, qint64 &tookMs)
{
    QElapsedTimer clock;
    clock.start();
    const PipeWireCameraMatch byPath{captureNode, {}, {}, {}};
    for (;;) {
        const PipeWireCameraList list = listPipeWireCameras(kListTimeoutMs, nullptr);
        sources.clear();
        for (const PipeWireCameraNode &node : list.nodes)
            sources << node.name + QLatin1Char(' ') + node.v4l2Path;
        if (const PipeWireCameraNode *node = findCameraNode(list, byPath)) {
            tookMs = clock.elapsed();
            return *node;
        }
        if (clock.elapsed() > kNodeWaitMs) {
            tookMs = clock.elapsed();
            return std::nullopt;
        }
        QThread::msleep(500);
    }
}

// Whether the daemon lists the preview's stream (pw-cli's answer); nothing
// when pw-cli did not answer.
std::optional<bool> previewNodeListed()
{
    QProcess nodes;
    nodes.start(QStringLiteral("pw-cli"), {QStringLiteral("ls"), QStringLiteral("Node")});
    if (!nodes.waitForFinished(kStreamGoneMs) || nodes.exitCode() != 0)
        return std::nullopt;
    return nodes.readAllStandardOutput().contains(QByteArray("\"") + kPreviewNodeName + '"');
}

// GStreamer's pipewiresrc on the node, every JPEG written to a file as it
// comes, so its frame numbers and its pauses can be read off.
class SecondReader {
public:
    SecondReader(const QString &node, const QString &file) : m_file(file)
    {
        QFile::remove(file);
        // Its standard output is a position line after each frame.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("gst-launch-1.0"),
                        {QStringLiteral("-q"), QStringLiteral("pipewiresrc"), QStringLiteral("target-object=") + node,
                         QStringLiteral("!"), QStringLiteral("image/jpeg"), QStringLiteral("!"),
                         QStringLiteral("filesink"), QStringLiteral("location=") + file,
                         QStringLiteral("buffer-mode=unbuffered")});
    }
    ~SecondReader() { end(); }
    SecondReader(const SecondReader &) = delete;
    SecondReader &operator=(const SecondReader &) = delete;

    bool running() const { return m_process.state() != QProcess::NotRunning; }
    qint64 size() const { return QFileInfo(m_file).size(); }
    // Notes the time when the file has grown since the last look.
    void look(qint64 atMs)
    {
        const qint64 now = size();
        if (now > m_lastSize)
            m_growth.push_back(atMs);
        m_lastSize = now;
    }
    const std::vector<qint64> &growth() const { return m_growth; }
    void end()
    {
        if (!running())
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(kReaderEndMs))
            m_process.kill();
        m_process.waitForFinished(kReaderEndMs);
    }
    // The file's bytes from `from` to `to`.
    QByteArray bytes(qint64 from, qint64 to) const
    {
        QFile f(m_file);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(from))
            return {};
        return f.read(to - from);
    }

private:
    QString m_file;
    QProcess m_process;
    qint64 m_lastSize = 0;
    std::vector<qint64> m_growth;
};

// Both read the camera at once for kSharedMs: the preview's pictures and the
// second reader's frames come all along.
void checkSharedReading(Checklist &checks, PreviewRun &run, SecondReader &reader)
{
    const qint64 from = run.elapsedMs();
    const qint64 sizeFrom = reader.size();
    run.waitFor(
        [&] {
            reader.look(run.elapsedMs());
            return run.elapsedMs() - from >= kSharedMs || run.finished() || !reader.running();
        },
        kSharedMs + 1000);
    const qint64 to = run.elapsedMs();
    const qint64 sizeTo = reader.size();
    const bool together = !run.finished() && reader.running();

    std::vector<qint64> shown;
    for (const PreviewRun::Picture &picture : run.pictures())
        shown.push_back(picture.atMs);
    const Pace preview = paceOf(shown, from, to);
    checks.check("pipewire: the preview shows pictures all along while the second reader reads",
                 together && preview.frames > 0 && preview.longestPause <= preview.allowedPause,
                 std::to_string(preview.frames) + " pictures in " + seconds(to - from) + ", " + paceText(preview) +
                     (together ? "" : "; a reader ended early"));

    const std::vector<unsigned long> numbers = frameNumbers(reader.bytes(sizeFrom, sizeTo));
    const Pace second = paceOf(reader.growth(), from, to);
    unsigned long missing = 0;
    int backwards = 0;    // a frame number not above the one before it
    QStringList skipped;  // where the numbers jump or go back, the first few
    for (size_t i = 1; i < numbers.size(); ++i) {
        if (numbers[i] == numbers[i - 1] + 1)
            continue;
        if (numbers[i] > numbers[i - 1])
            missing += numbers[i] - numbers[i - 1] - 1;
        else
            ++backwards;
        if (skipped.size() < 8)
            skipped << QStringLiteral("%1 after %2").arg(numbers[i]).arg(numbers[i - 1]);
    }
    const std::string span = numbers.empty() ? std::string("none")
                                             : std::to_string(numbers.front()) + " to " + std::to_string(numbers.back());
    checks.check("pipewire: the second reader takes the camera's frames all along beside the preview",
                 together && !numbers.empty() && second.longestPause <= second.allowedPause,
                 std::to_string(numbers.size()) + " frames in " + seconds(to - from) + " (frame numbers " + span +
                     ", " + std::to_string(missing) + " not among them, " + std::to_string(backwards) +
                     " not above the one before" +
                     (skipped.isEmpty() ? std::string() : ": " + skipped.join(QStringLiteral(", ")).toStdString()) +
                     "), " + paceText(second));
}

} // namespace

void checkPipeWirePreview(Checklist &checks, VideoInputPort &inputs, const QString &cameraName, pid_t devicePid,
                          const QString &readerFile)
{
    const LogWatch logWatch;
    const QString capture = captureNode(cameraName);
    QStringList sources;
    qint64 lookedMs = 0;
    const std::optional<PipeWireCameraNode> node = waitForNode(capture, sources, lookedMs);
    if (!checks.check("pipewire: the bar's node is in PipeWire, found by its capture node", node.has_value(),
                      node ? QStringLiteral("node %1 (id %2) for %3, its USB ids as PipeWire gives them %4:%5, after %6 s")
                                 .arg(node->name).arg(node->id).arg(node->v4l2Path, node->vendorId, node->productId)
                                 .arg(lookedMs / 1000.0, 0, 'f', 1).toStdString()
                           : "none for \"" + capture.toStdString() + "\" in " + seconds(lookedMs) +
                                 "; video sources: " + sources.join(QStringLiteral(", ")).toStdString()))
        return;

    const QString throughNode = QLatin1String(kThroughPipeWire) + node->name + QStringLiteral(" of ") + capture;
    // The preview alone on the node first: its cost with the daemons', to
    // set beside the direct path's.
    const PreviewCost cost =
        measurePreviewCost(inputs, cameraName, {QStringLiteral("pipewire"), QStringLiteral("wireplumber")});
    printPreviewCost(choiceLogged() == throughNode ? "through PipeWire"
                                                   : "meant through PipeWire, but \"" + choiceLogged().toStdString() + "\"",
                     cost);
    forgetChoice();

    PreviewRun run(inputs, cameraName, kDisplaySize);
    run.start();
    const auto &pictures = run.pictures();
    run.waitFor([&] { return pictures.size() >= 3 || run.finished(); }, kFirstPicturesWaitMs);
    const QString choice = choiceLogged();
    const bool through = choice == throughNode;
    if (!checks.check("pipewire: the preview reads the bar's node", through && pictures.size() >= 3,
                      "\"" + choice.toStdString() + "\", " + std::to_string(pictures.size()) + " pictures in " +
                          seconds(run.elapsedMs())))
        return;

    {
        SecondReader reader(node->name, readerFile);
        const qint64 startedAt = run.elapsedMs();
        const bool reading = run.waitFor([&] { return reader.size() > 0 || !reader.running(); }, kReaderStartMs) &&
                             reader.size() > 0;
        if (!checks.check("pipewire: a second reader (gst-launch-1.0 pipewiresrc) takes frames beside the preview",
                          reading && !run.finished(),
                          reading ? "its first frame after " + seconds(run.elapsedMs() - startedAt)
                                  : std::string(reader.running() ? "no frame in " + seconds(kReaderStartMs)
                                                                 : "it ended without a frame")))
            return;
        checkSharedReading(checks, run, reader);
    }

    const bool listedWhileRunning = previewNodeListed().value_or(false);
    const qint64 unpluggedAt = run.elapsedMs();
    kill(devicePid, SIGHUP);
    const bool ended = run.waitFor([&] { return run.finished(); }, kUnplugBoundMs);
    if (!checks.check("pipewire: an unplugged camera ends the preview through PipeWire by itself",
                      ended && !run.busy(),
                      ended ? "the worker ended " + std::to_string(run.finishedAtMs() - unpluggedAt) +
                                  " ms after the unplug"
                            : "still running " + seconds(kUnplugBoundMs) + " after the unplug"))
        return;
    // The worker's stream goes from the daemon with it (as the window lets
    // go of it): a stream left behind would keep the camera's node running.
    QElapsedTimer leaving;
    leaving.start();
    std::optional<bool> listed;
    do {
        run.idle(200);
        listed = previewNodeListed();
    } while ((!listed || *listed) && leaving.elapsed() < kStreamGoneMs);
    const bool gone = listed && !*listed;
    checks.check("pipewire: the ended preview's stream is gone from the daemon", listedWhileRunning && gone,
                 std::string(listedWhileRunning ? "listed while it ran" : "not listed while it ran") + ", " +
                     (gone ? "gone " + seconds(leaving.elapsed()) + " after the worker ended"
                           : "still listed " + seconds(kStreamGoneMs) + " after the worker ended"));
}

} // namespace rig
