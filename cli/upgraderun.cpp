#include "cli/upgraderun.h"

#include "app/workerrunner.h"
#include "cli/interruptwatch.h"
#include "upgrade/upgradethread.h"

#include <QDebug>
#include <QEventLoop>
#include <QMutex>
#include <QTextStream>

namespace {
// The steps a run may show: the audio module, the camera's switch (or the
// recovery's boot loader) and the firmware.
constexpr int kSteps = 3;
constexpr int kBarWidth = 30;

void showStep(QTextStream& out, bool onTerminal, int number, const QString& step)
{
    if (!onTerminal) {
        out << step << "\n" << Qt::flush;
        return;
    }
    const int filled = kBarWidth * number / kSteps;
    out << "\r[" << QString(filled, QLatin1Char('#')) << QString(kBarWidth - filled, QLatin1Char(' ')) << "] "
        << step << "\x1b[K" << Qt::flush;
}
}  // namespace

UpgradeRunResult runUpgradeWorker(int family, bool cameraOpen, UVCExtensionUnit* extensionUnit, const QString& barPort,
                                  const QString& packageFolder, QTextStream& out, QTextStream& err, bool onTerminal)
{
    UpgradeRunResult result;
    auto* worker = new UpgradeThread(family, cameraOpen, extensionUnit);
    worker->setPackageFolder(packageFolder);
    worker->setBarPort(barPort);
    WorkerRunner runner(worker, QStringLiteral("upgrade"));

    QEventLoop loop;
    // Set on the worker's thread as a step begins, read here before a stop.
    QMutex stopDecision;
    bool stoppable = true;
    QObject::connect(
        worker, &UpgradeThread::stepStarted, worker,
        [&](const QString&, bool canStop) {
            QMutexLocker lock(&stopDecision);
            stoppable = stoppable && canStop;
        },
        Qt::DirectConnection);
    int stepNumber = 0;
    QObject::connect(worker, &UpgradeThread::stepStarted, &loop, [&](const QString& step) {
        if (!result.stopped)  // a stopped run ends at the step it was about to begin
            showStep(out, onTerminal, stepNumber++, step);
    });
    QObject::connect(worker, &UpgradeThread::onUpgradeReport, &loop, [&](bool success, int, const QString& message) {
        result.success = success;
        result.message = message;
    });
    QObject::connect(&runner, &WorkerRunner::finished, &loop, &QEventLoop::quit);

    InterruptWatch interrupt;
    QObject::connect(&interrupt, &InterruptWatch::interrupted, &loop, [&] {
        if (onTerminal)
            out << "\n" << Qt::flush;
        QMutexLocker lock(&stopDecision);
        if (stoppable) {
            err << "oriactl: stopping the upgrade\n" << Qt::flush;
            qInfo() << "oriactl: upgrade stopped by the user before its point of no return";
            result.stopped = true;
            runner.requestStop();  // ends the current wait at once
        } else {
            err << "oriactl: the upgrade cannot be stopped now, it goes on; do not unplug the bar\n" << Qt::flush;
        }
    });

    runner.start();
    loop.exec();
    runner.stop();
    if (!result.stopped)
        showStep(out, onTerminal, kSteps, result.message);
    if (onTerminal)
        out << "\n" << Qt::flush;
    return result;
}
