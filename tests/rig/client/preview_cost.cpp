/*
 * Measures what a live preview costs in processor time per shown picture. measurePreviewCost
 * starts a counting PreviewRun, waits for its first three pictures, then reads the program's own
 * CPU time through getrusage and each named daemon's CPU time from /proc before and after an idle
 * interval, and stops the run. printPreviewCost turns the result into one "MEASURE" line by
 * dividing each CPU total by the pictures shown in that interval. Daemons are looked up once,
 * before the interval, so one started during it is not counted.
 */
#include "preview_cost.h"

#include "preview_run.h"

#include <QDir>
#include <QFile>
#include <QSize>

#include <cstdio>
#include <map>

#include <sys/resource.h>
#include <unistd.h>

namespace rig {

namespace {

// The window's preview area at its reference size.
const QSize kDisplaySize(800, 450);
constexpr int kFirstPicturesWaitMs = 40000;  // as the other preview checks: TCG is slow
constexpr int kStopBoundMs = 5000;

// utime + stime of a process, all its threads, in milliseconds; -1 when it
// is gone. The fields follow the name in parentheses, which may hold spaces.
qint64 processCpuMs(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Skipping ") " makes index 0 the state, so a field's index is its number minus 3: utime is
    // index 11 and stime index 12, which is why at least 13 fields are needed.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // After the name: the state is field 3, utime field 14, stime field 15.
    const qint64 ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    // Ticks become milliseconds through the clock-tick rate: 250 ticks at 100 per second give 2500
    // ms.
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

// The processes of each name (the kernel's 15-character command name).
std::map<QString, QStringList> processesNamed(const QStringList &names)
{
    std::map<QString, QStringList> found;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // Only the numeric entries of /proc are processes.
        if (pid.isEmpty() || !pid.at(0).isDigit())
            continue;
        QFile comm(QStringLiteral("/proc/") + pid + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QString name = QString::fromUtf8(comm.readAll().trimmed());
        if (names.contains(name))
            found[name] << pid;
    }
    return found;
}

std::string perPicture(qint64 cpuMs, int pictures)
{
    return QString::number(double(cpuMs) / pictures, 'f', 1).toStdString() + " ms";
}

} // namespace

qint64 ownCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Seconds and microseconds are summed separately: 600000 µs of user and 500000 µs of system
    // time add 1100 ms.
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

PreviewCost measurePreviewCost(VideoInputPort &inputs, const QString &cameraName, const QStringList &daemons, int intervalMs)
{
    PreviewCost cost;
    PreviewRun run(inputs, cameraName, kDisplaySize, PreviewRun::Pictures::Counted);
    run.start();
    const auto &pictures = run.pictures();
    // A run that ended is a failure even with three pictures, since the interval needs a live
    // worker.
    if (!run.waitFor([&] { return pictures.size() >= 3 || run.finished(); }, kFirstPicturesWaitMs) ||
        run.finished()) {
        cost.failure = std::to_string(pictures.size()) + " pictures in " + std::to_string(run.elapsedMs()) +
                       " ms before the interval" + (run.finished() ? ", the worker ended" : "");
        return cost;
    }

    const std::map<QString, QStringList> processes = processesNamed(daemons);
    const auto daemonsCpuMs = [&processes](const QString &name) {
        qint64 sum = 0;
        const auto found = processes.find(name);
        for (const QString &pid : found == processes.end() ? QStringList() : found->second)
            sum += qMax<qint64>(0, processCpuMs(pid));
        return sum;
    };
    for (const QString &name : daemons) {
        const auto found = processes.find(name);
        // cpuMs holds the starting total here; after the interval it is replaced by the
        // difference.
        cost.daemons.push_back({name, found == processes.end() ? 0 : int(found->second.size()), daemonsCpuMs(name)});
    }
    const size_t picturesBefore = pictures.size();
    const qint64 programBefore = ownCpuMs();
    const qint64 from = run.elapsedMs();

    run.idle(intervalMs);

    // The interval is taken from the clock rather than from intervalMs, since idle may run longer.
    cost.intervalMs = run.elapsedMs() - from;
    cost.programCpuMs = ownCpuMs() - programBefore;
    for (PreviewCost::Daemon &daemon : cost.daemons)
        daemon.cpuMs = daemonsCpuMs(daemon.name) - daemon.cpuMs;
    // Only pictures shown within the interval count, not the three waited for first.
    cost.pictures = int(pictures.size() - picturesBefore);
    if (run.finished())
        cost.failure = "the worker ended within the interval";
    // The stop comes after the readings, so its own cost is left out.
    run.stop(kStopBoundMs);
    return cost;
}

void printPreviewCost(const std::string &path, const PreviewCost &cost)
{
    std::string line = "MEASURE preview cost " + path + ": ";
    // No pictures or a failure gives no figures, which also keeps perPicture from dividing by
    // zero.
    if (cost.pictures <= 0 || !cost.failure.empty()) {
        line += "not measured (" + (cost.failure.empty() ? std::string("no picture in the interval") : cost.failure) + ")";
    } else {
        // The first figure sums the program and every daemon: 900 ms and 300 ms over 40 pictures
        // give "30.0 ms".
        qint64 together = cost.programCpuMs;
        std::string daemons;
        for (const PreviewCost::Daemon &daemon : cost.daemons) {
            together += daemon.cpuMs;
            daemons += ", " + daemon.name.toStdString() + " " + perPicture(daemon.cpuMs, cost.pictures) +
                       (daemon.processes == 0 ? " (not running)" : "");
        }
        line += perPicture(together, cost.pictures) + " CPU per shown picture: the program " +
                perPicture(cost.programCpuMs, cost.pictures) + daemons + " (" + std::to_string(cost.pictures) +
                " pictures of " + std::to_string(kDisplaySize.width()) + "x" +
                std::to_string(kDisplaySize.height()) + " in " + std::to_string(cost.intervalMs) +
                " ms; processor time " + std::to_string(cost.programCpuMs) + " ms the program";
        for (const PreviewCost::Daemon &daemon : cost.daemons)
            line += ", " + std::to_string(daemon.cpuMs) + " ms " + daemon.name.toStdString();
        line += ")";
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace rig
