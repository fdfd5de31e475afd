// The package check's costs that grow with a package: the unpacking with
// libarchive per entry (many small files) and per MiB (one large image,
// deflated and stored), and the dry run of a script whose nested scripts
// would run forever. Prints the best of five runs of each, by the wall
// clock and by the process's CPU clock (user and system: the writing is
// the kernel's work).
//
// `package_bench DIR` leaves the archives in DIR, to time other unpackers
// on the very same files.
#include "tests/upgrade/archivewriter.h"
#include "upgrade/packagearchive.h"
#include "upgrade/removetree.h"
#include "upgrade/scriptplan.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

struct Cost {
    double wallMs = 1e30;
    double cpuMs = 1e30;
};

double cpuMilliseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

Cost bestOfFive(const std::function<void()>& work, const std::function<void()>& between = {})
{
    Cost best;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer wall;
        wall.start();
        const double cpu = cpuMilliseconds();
        work();
        best.cpuMs = std::min(best.cpuMs, cpuMilliseconds() - cpu);
        best.wallMs = std::min(best.wallMs, wall.nsecsElapsed() / 1e6);
        if (between)
            between();
    }
    return best;
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(path.section('/', 0, -2));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

// Firmware-like bytes: runs of text, zeros and noise, deflating to about a
// third of their size.
QByteArray imageBytes(int size)
{
    QByteArray bytes(size, '\0');
    quint32 state = 12345;
    for (int at = 0; at < size; at += 4096) {
        state = state * 1664525u + 1013904223u;
        const int kind = int(state >> 30);
        for (int i = at; i < std::min(size, at + 4096); ++i) {
            state = state * 1664525u + 1013904223u;
            bytes[i] = kind == 0 ? char(state >> 24) : kind == 1 ? '\0' : char('a' + (state >> 24) % 16);
        }
    }
    return bytes;
}

// Unpacks `archive` into an emptied `folder`, best of five.
Cost unpackCost(const QString& archive, const QString& folder, packagearchive::Result* result)
{
    QDir().mkpath(folder);
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    const Cost cost = bestOfFive([&] { *result = packagearchive::unpackFile(archive, folder); },
                                 [&] { removetree::removeContents(fd); });
    ::close(fd);
    return cost;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});  // the refusals' log lines
    QTextStream out(stdout);
    QTemporaryDir work;
    const QString archives = argc > 1 ? QString::fromLocal8Bit(argv[1]) : work.filePath("archives");
    QDir().mkpath(archives);
    out << "package check benchmark (best of 5 runs; wall clock, and CPU time of user and system)\n";

    for (const int entries : {1000, 4000}) {  // and their 51 folders
        QVector<archivewriter::Entry> files;
        for (int i = 0; i < entries; ++i)
            files.append(archivewriter::file(QStringLiteral("scripts/part%1/file%2.bin").arg(i % 50).arg(i).toUtf8(),
                                             imageBytes(1024)));
        const QString archive = archives + QStringLiteral("/entries-%1.zip").arg(entries);
        archivewriter::write(archive, files);
        packagearchive::Result result;
        const Cost cost = unpackCost(archive, work.filePath("out"), &result);
        out << QStringLiteral("unpacking %1 entries of 1 KiB, deflated: %2 ms wall, %3 ms CPU, %4 us per entry (wall), %5\n")
                   .arg(entries)
                   .arg(cost.wallMs, 0, 'f', 1)
                   .arg(cost.cpuMs, 0, 'f', 1)
                   .arg(cost.wallMs * 1000 / entries, 0, 'f', 1)
                   .arg(result.ok() ? QStringLiteral("unpacked") : QStringLiteral("refused: ") + result.failure.what);
    }

    constexpr int ImageMiB = 64;
    const QByteArray image = imageBytes(ImageMiB << 20);
    for (const bool deflate : {true, false}) {
        archivewriter::Options options;
        options.deflate = deflate;
        const QString archive = archives + (deflate ? QStringLiteral("/image-deflated.zip") : QStringLiteral("/image-stored.zip"));
        archivewriter::write(archive, {archivewriter::file("miservice.ubifs", image)}, options);
        packagearchive::Result result;
        const Cost cost = unpackCost(archive, work.filePath("out"), &result);
        out << QStringLiteral("unpacking one image of %1 MiB, %2 (archive %3 MiB): %4 ms wall, %5 ms CPU, %6 ms per MiB "
                              "(wall), %7 ms per MiB (CPU), %8\n")
                   .arg(ImageMiB)
                   .arg(deflate ? QStringLiteral("deflated") : QStringLiteral("stored"))
                   .arg(QFileInfo(archive).size() / double(1 << 20), 0, 'f', 1)
                   .arg(cost.wallMs, 0, 'f', 1)
                   .arg(cost.cpuMs, 0, 'f', 1)
                   .arg(cost.wallMs / ImageMiB, 0, 'f', 2)
                   .arg(cost.cpuMs / ImageMiB, 0, 'f', 2)
                   .arg(result.ok() ? QStringLiteral("unpacked") : QStringLiteral("refused: ") + result.failure.what);
    }

    // 100 "estar" lines a level, six levels: 10^12 lines if it were run.
    const QString package = work.filePath("nested");
    QByteArray level;
    for (int i = 0; i < 100; ++i)
        level += "estar scripts/l1.txt\n";
    writeFile(package + "/auto_update.txt", level);
    for (int n = 1; n < 6; ++n) {
        QByteArray lines;
        for (int i = 0; i < 100; ++i)
            lines += "estar scripts/l" + QByteArray::number(n + 1) + ".txt\n";
        writeFile(package + QStringLiteral("/scripts/l%1.txt").arg(n), lines);
    }
    writeFile(package + "/scripts/l6.txt", "setenv a 1\n");
    script::Plan plan;
    const Cost cost = bestOfFive([&] { plan = script::planScript(package, "auto_update.txt"); });
    out << QStringLiteral("dry run of nested scripts of 10^12 lines: %1 ms CPU, refused: %2\n")
               .arg(cost.cpuMs, 0, 'f', 2)
               .arg(plan.refusal);
    return 0;
}
