// The package check's costs that grow with a hostile package: 7-Zip's
// technical listing checked entry by entry, and the dry run of a script
// whose nested scripts would run forever. Prints the best of five runs of
// each, by the process's CPU clock.
#include "upgrade/archivelisting.h"
#include "upgrade/scriptplan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <functional>

namespace {

double cpuMilliseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double bestOfFive(const std::function<void()>& work)
{
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
        const double start = cpuMilliseconds();
        work();
        best = std::min(best, cpuMilliseconds() - start);
    }
    return best;
}

// A listing as 7-Zip writes it for a zip of `entries` files in folders.
QByteArray listing(int entries)
{
    QByteArray text;
    for (int i = 0; i < entries; ++i)
        text += "Path = scripts/part" + QByteArray::number(i % 50) + "/file" + QByteArray::number(i)
                + ".bin\nFolder = -\nSize = 1024\nPacked Size = 20\nModified = 2026-12-13 08:34:50\n"
                  "Attributes = A -rw-r--r--\nCRC = ED6F7A7A\nMethod = Deflate\nHost OS = Unix\n\n";
    return text;
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(path.section('/', 0, -2));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});  // the refusals' log lines
    QTextStream out(stdout);
    out << "package check benchmark (best of 5 runs, CPU time)\n";
    for (const int entries : {1000, 2000, archivelisting::MaxEntries, 50000}) {
        const QByteArray text = listing(entries);
        ArchiveListing result;
        const double ms = bestOfFive([&] { result = checkArchiveListing(text); });
        out << QStringLiteral("listing of %1 entries (%2 KiB): %3 ms, %4 us per entry checked, %5\n")
                   .arg(entries)
                   .arg(text.size() / 1024)
                   .arg(ms, 0, 'f', 2)
                   .arg(ms * 1000 / std::min(entries, archivelisting::MaxEntries + 1), 0, 'f', 2)
                   .arg(result.refusal.isEmpty() ? QStringLiteral("accepted") : QStringLiteral("refused: ") + result.refusal);
    }

    // 100 "estar" lines a level, six levels: 10^12 lines if it were run.
    QTemporaryDir package;
    QByteArray level;
    for (int i = 0; i < 100; ++i)
        level += "estar scripts/l1.txt\n";
    writeFile(package.filePath("auto_update.txt"), level);
    for (int n = 1; n < 6; ++n) {
        QByteArray lines;
        for (int i = 0; i < 100; ++i)
            lines += "estar scripts/l" + QByteArray::number(n + 1) + ".txt\n";
        writeFile(package.filePath(QStringLiteral("scripts/l%1.txt").arg(n)), lines);
    }
    writeFile(package.filePath("scripts/l6.txt"), "setenv a 1\n");
    script::Plan plan;
    const double ms = bestOfFive([&] { plan = script::planScript(package.path(), "auto_update.txt"); });
    out << QStringLiteral("dry run of nested scripts of 10^12 lines: %1 ms, refused: %2\n")
               .arg(ms, 0, 'f', 2)
               .arg(plan.refusal);
    return 0;
}
