/*
 * Runs one UpgradeThread under a WorkerRunner while the calling thread runs a local event loop,
 * turning the worker's signals into progress output and its report into an UpgradeRunResult. Step
 * and byte signals feed a ProgressView, which redraws one bar on a terminal, prints plain lines
 * otherwise, or prints JSON objects. A Ctrl-C watcher asks the runner to stop only while every
 * step begun so far has allowed it. The loop ends on the runner's finished signal, and a run that
 * never reported is turned into a failure before the outcome is printed.
 */
#include "cli/upgraderun.h"

#include "app/workerrunner.h"
#include "cli/interruptwatch.h"
#include "cli/oriactllanguage.h"
#include "upgrade/upgradethread.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTextStream>

namespace {

// Width in characters of the bracketed progress bar.
constexpr int kBarWidth = 30;

// What the run has shown so far: its step and its bytes.
class ProgressView {
public:
    explicit ProgressView(const UpgradeRunOutput& output) : m_output(output) {}

    void step(const QString& step)
    {
        // Kept so the terminal line can repeat the current step on every byte update.
        m_step = step;
        if (m_output.json)
            printJson({{QStringLiteral("step"), step}});
        else if (!m_output.onTerminal)
            m_output.out << step << "\n" << Qt::flush;
        else
            drawLine();
    }

    void bytes(qint64 sent, qint64 total)
    {
        m_sent = sent;
        m_total = total;
        // Byte counts only redraw the terminal line. In JSON mode they appear only inside the next
        // step or outcome object, and plain line output never shows them.
        if (m_output.onTerminal && !m_output.json)
            drawLine();
    }

    void outcome(const UpgradeRunResult& result)
    {
        if (m_output.json) {
            printJson({{QStringLiteral("done"), result.success}, {QStringLiteral("message"), result.message}});
            return;
        }
        if (m_output.onTerminal) {
            // Ends the progress line first. A stopped run's message is left out because the
            // interrupt handler has already said so.
            m_output.out << "\n";
            if (!result.stopped())
                m_output.out << result.message << "\n";
            m_output.out << Qt::flush;
            return;
        }
        if (!result.stopped())
            m_output.out << result.message << "\n" << Qt::flush;
    }

    // The line is ended before a message of the interrupt goes below it.
    void breakLine()
    {
        if (m_output.onTerminal && !m_output.json)
            m_output.out << "\n" << Qt::flush;
    }

private:
    void printJson(QJsonObject object)
    {
        // Every JSON object carries the latest counts, so a step begun before any progress reads
        // "sent":0,"total":0.
        object.insert(QStringLiteral("sent"), m_sent);
        object.insert(QStringLiteral("total"), m_total);
        m_output.out << QJsonDocument(object).toJson(QJsonDocument::Compact) << "\n" << Qt::flush;
    }

    void drawLine()
    {
        // Computed in qint64 before the cast. For example, 5 MiB sent of 20 MiB gives 30*5/20 = 7
        // filled cells and 25%. A zero total draws an empty bar at 0%.
        const int filled = m_total > 0 ? static_cast<int>(kBarWidth * m_sent / m_total) : 0;
        const int percent = m_total > 0 ? static_cast<int>(100 * m_sent / m_total) : 0;
        // "\r" returns to the start of the line, and "\x1b[K" clears whatever a longer earlier
        // line left on the right.
        m_output.out << "\r[" << QString(filled, QLatin1Char('#')) << QString(kBarWidth - filled, QLatin1Char(' '))
                     << "] " << percent << "% "
                     << oriactlText("%1 of %2 MiB")
                            .arg(QString::number(m_sent / 1048576.0, 'f', 1), QString::number(m_total / 1048576.0, 'f', 1))
                     << " " << m_step << "\x1b[K" << Qt::flush;
    }

    // A reference, so the output passed in must outlive the view; here both live for the one call.
    const UpgradeRunOutput& m_output;
    QString m_step;
    qint64 m_sent = 0;
    qint64 m_total = 0;
};

}  // namespace

UpgradeRunResult runUpgradeWorker(MassStoragePort& bootLoaders, int family, bool cameraOpen,
                                  UVCExtensionUnit* extensionUnit, const QString& barPort, const QString& packageFolder,
                                  const script::Plan& plan, const Pause::Clock& clock, const UpgradeRunOutput& output)
{
    UpgradeRunResult result;
    auto* worker = new UpgradeThread(bootLoaders, family, cameraOpen, extensionUnit);
    worker->setPackage(packageFolder, plan);
    worker->setBarPort(barPort);
    worker->setClock(clock);
    WorkerRunner runner(worker, QStringLiteral("upgrade"));
    ProgressView view(output);

    QEventLoop loop;
    // Set on the worker's thread as a step begins, read here before a stop.
    QMutex stopDecision;
    bool stoppable = true;
    bool stopRequested = false;
    QObject::connect(
        worker, &UpgradeThread::stepStarted, worker,
        [&](const QString&, bool canStop) {
            QMutexLocker lock(&stopDecision);
            // Once any step says it cannot stop, stoppable stays false for the rest of the run;
            // that marks the point of no return.
            stoppable = stoppable && canStop;
        },
        Qt::DirectConnection);
    // The second connection to stepStarted only draws; it runs on the loop's thread.
    QObject::connect(worker, &UpgradeThread::stepStarted, &loop, [&](const QString& step) {
        if (!stopRequested)  // a stopped run ends at the step it was about to begin
            view.step(step);
    });
    QObject::connect(worker, &UpgradeThread::onProgress, &loop,
                     [&](qint64 sent, qint64 total) { view.bytes(sent, total); });
    bool reported = false;
    // Only the report sets success and message, and onUpgradeFailed fills only failure; the
    // report's int argument is ignored.
    QObject::connect(worker, &UpgradeThread::onUpgradeReport, &loop, [&](bool success, int, const QString& message) {
        reported = true;
        result.success = success;
        result.message = message;
    });
    QObject::connect(worker, &UpgradeThread::onUpgradeFailed, &loop,
                     [&](const Failure& failure) { result.failure = failure; });
    // finished ends loop.exec(), and runner.stop() runs only after the loop has returned.
    QObject::connect(&runner, &WorkerRunner::finished, &loop, &QEventLoop::quit);

    InterruptWatch interrupt;
    QObject::connect(&interrupt, &InterruptWatch::interrupted, &loop, [&] {
        view.breakLine();
        QMutexLocker lock(&stopDecision);
        if (stoppable) {
            output.err << "oriactl: " << oriactlText("stopping the upgrade") << "\n" << Qt::flush;
            qInfo() << "oriactl: upgrade stopped by the user before its point of no return";
            stopRequested = true;
            runner.requestStop();  // ends the current wait at once
        } else {
            output.err << "oriactl: " << oriactlText("the upgrade cannot be stopped now, it goes on; do not unplug the bar")
                       << "\n" << Qt::flush;
        }
    });

    qInfo() << "oriactl: the upgrade worker starts" << (cameraOpen ? "on the open bar" : "on a bar in its boot loader");
    runner.start();
    loop.exec();
    runner.stop();
    // A worker stopped before its thread ran it never began, nor reported.
    if (!reported) {
        // The kind separates a Ctrl-C stop from any other silent end, and
        // UpgradeRunResult::stopped and the callers' messages depend on it.
        result.failure = Failure::of(stopRequested ? Failure::Kind::Stopped : Failure::Kind::Refused,
                                     QStringLiteral("upgrade worker ended without a report"))
                             .saying(UpgradeThread::tr("Upgrade failed."));
        result.message = result.failure.message;
    }
    view.outcome(result);
    return result;
}
