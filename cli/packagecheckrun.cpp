/*
 * Runs the package check on its own worker thread while the command blocks in a local event loop.
 * The result comes back through onPackageChecked. The loop quits only on the runner's finished
 * signal, so an interrupt asks the runner to stop and then waits for it to finish.
 */
#include "cli/packagecheckrun.h"

#include "app/workerrunner.h"
#include "cli/interruptwatch.h"
#include "upgrade/packagecheckthread.h"

#include <QDebug>
#include <QEventLoop>

PackageCheck runPackageCheck(const QString& archivePath, int currentModel, const QString& parentFolder,
                             bool* interrupted)
{
    *interrupted = false;
    PackageCheck check;
    // Preset to a Stopped failure, so a worker that finishes without emitting onPackageChecked
    // still hands the caller a failure rather than an empty check.
    check.failure = Failure::of(Failure::Kind::Stopped, QStringLiteral("package check"), archivePath);
    auto* worker = new PackageCheckThread(archivePath, currentModel, parentFolder);
    WorkerRunner runner(worker, QStringLiteral("package check"));
    QEventLoop loop;
    QObject::connect(worker, &PackageCheckThread::onPackageChecked, &loop,
                     [&check](const PackageCheck& result) { check = result; });
    QObject::connect(&runner, &WorkerRunner::finished, &loop, &QEventLoop::quit);
    InterruptWatch interrupt;
    QObject::connect(&interrupt, &InterruptWatch::interrupted, &loop, [&] {
        qInfo() << "oriactl: package check stopped by a signal";
        *interrupted = true;
        runner.requestStop();
    });
    runner.start();
    loop.exec();
    runner.stop();
    // An empty PackageCheck is returned here instead of the copy received in the lambda.
    if (*interrupted)
        return PackageCheck();  // a check that ended anyway is dropped: its folder goes
    return check;
}
