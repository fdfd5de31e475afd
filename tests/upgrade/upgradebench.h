#pragma once

#include "device/uvcextensionunit.h"
#include "platform/platform.h"
#include "platform/sim/simplatform.h"
#include "upgrade/abnormaldetectthread.h"
#include "upgrade/packagecontent.h"
#include "upgrade/upgradethread.h"
#include "packagefiles.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// A simulated bar of family 1 with its extension unit opened, a package for
// it, and the upgrade worker run on its own thread the way the window runs
// it. Every pause of the worker goes through the bench's clock: it takes no
// time, is added up, and first lets the GUI thread handle what the bar has
// posted (so that a bar entering its boot loader has done so before the
// next probe) and run `onPause`.
class UpgradeBench : public QObject {
    Q_OBJECT
public:
    static constexpr int Family = 1;
    static constexpr const char* NewFirmware = "1.4.0";

    struct Report {
        bool success = false;
        int progress = -1;
        QString message;
        Failure failure;  // said before a failure's report
    };

    UpgradeBench()
    {
        barId = system().plugVideoBar(Family);
        const SimSystem::Device* device = system().device(barId);
        const QString path = device->devicePath();
        const QString id = path.section('#', 1, -2);
        unit = std::make_unique<UVCExtensionUnit>(m_platform->mediaSources());
        opened = unit->InitVideoDevice(id, device->description.friendlyName);
        bar()->setAudioUpgradeOutcome(true, 2);
        writePackage();
    }
    ~UpgradeBench() override { unit.reset(); }

    SimPlatform& platform() { return *m_platform; }
    SimSystem& system() { return m_platform->system(); }
    std::shared_ptr<simbar::SimBar> bar() { return system().bar(barId); }
    std::shared_ptr<simbar::BootLoader> loader() { return system().bootLoader(barId); }
    QString firmware()
    {
        const simbar::VersionTriple v = bar()->firmwareVersion();
        return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.patch);
    }
    bool inBootLoader()
    {
        for (const auto& entry : system().massStorageDevices())
            if (entry.bootLoader == loader()) return true;
        return false;
    }

    // One run of the worker: its reports (queued to this thread) in order.
    // `stoppedFirst`: the owner stops it before its thread has started.
    QVector<Report> runUpgrade(bool cameraOpen, bool stoppedFirst = false)
    {
        QVector<Report> reports;
        auto* thread = new QThread;
        auto* worker =
            new UpgradeThread(m_platform->massStorage(), Family, cameraOpen, withoutExtensionUnit ? nullptr : unit.get());
        const QString folder = packageFolder.isNull() ? package.path() : packageFolder;
        worker->setPackage(folder, (checked ? *checked : check()).plan);
        worker->setBarPort(barPort);
        worker->setClock(clock());
        worker->moveToThread(thread);
        m_worker = worker;
        if (onStart)
            onStart(worker);
        connect(thread, &QThread::started, worker, &UpgradeThread::start);
        connect(worker, &UpgradeThread::workFinished, thread, &QThread::quit);
        Failure failure;
        connect(worker, &UpgradeThread::onUpgradeFailed, this, [&failure](const Failure& said) { failure = said; });
        connect(worker, &UpgradeThread::onUpgradeReport, this,
                [&reports, &failure](bool success, int progress, const QString& message) {
                    reports.append({success, progress, message, std::exchange(failure, Failure())});
                });
        if (stoppedFirst)
            worker->stop();
        thread->start();
        const bool ended = runUntilFinished(thread);
        [&] { QVERIFY2(ended, "the upgrade worker hangs"); }();
        if (!ended) {
            worker->stop();
            thread->wait();
        }
        QCoreApplication::processEvents();
        m_worker = nullptr;
        delete worker;
        delete thread;
        return reports;
    }

    // The boot stages the watcher reports until `reports` of them came.
    QVector<int> watch(int reports)
    {
        QVector<int> states;
        auto* thread = new QThread;
        auto* watcher = new AbnormalDetectThread(m_platform->massStorage(), Family);
        watcher->setClock(clock());
        watcher->moveToThread(thread);
        connect(thread, &QThread::started, watcher, &AbnormalDetectThread::start);
        connect(watcher, &AbnormalDetectThread::workFinished, thread, &QThread::quit, Qt::DirectConnection);
        connect(watcher, &AbnormalDetectThread::onDeviceAbnormal, this, [&states](int state) { states.append(state); });
        int pauses = 0;
        onPause = [&](int) {
            if (++pauses >= 4 * reports + 4) watcher->stop();
        };
        std::atomic_int emitted{0};
        connect(
            watcher, &AbnormalDetectThread::onDeviceAbnormal, watcher,
            [&emitted, watcher, reports] {
                if (++emitted >= reports) watcher->stop();
            },
            Qt::DirectConnection);
        thread->start();
        runUntilFinished(thread);
        QCoreApplication::processEvents();
        onPause = nullptr;
        delete watcher;
        delete thread;
        return states;
    }

    // The package checked as the window and oriactl check it, for any model.
    PackageCheck check()
    {
        return checkUnpackedPackage(packageFolder.isNull() ? package.path() : packageFolder, -1);
    }

    void writePackage()
    {
        QByteArray system(60000, 's');
        system.replace(1000, 22, "firmware_version=1.4.0");
        system.replace(2000, 8, "KV05-000");
        writeFile(package.filePath("miservice.ubifs"), system);
        writeFile(package.filePath("kernel"), "k");
        writeFile(package.filePath("scripts/keep"), "");
        writeFile(package.filePath("auto_update.txt"), "setenv ota_upgrade_status 1\n"
                                                        "tftp 0x21000000 miservice.ubifs\n"
                                                        "ubi write 0x21000000 miservice ${filesize}\n"
                                                        "saveenv\nreset\n");
        writeFile(package.filePath("usb_updater.bin"), QByteArray(3000, 'r'));
        writeFile(package.filePath("u-boot.bin"), QByteArray(9000, 'b'));
        writeFile(package.filePath("xmos.dfu"), QByteArray(50, 'x'));
    }

    std::unique_ptr<UVCExtensionUnit> unit;
    bool withoutExtensionUnit = false;  // the worker is given none
    QTemporaryDir package;
    QString packageFolder;  // the worker's, when not null; `package` otherwise
    QString barPort;        // the USB port the worker is told to upgrade
    // The check the run uses; when none, the package is checked as the run starts.
    std::optional<PackageCheck> checked;
    int barId = 0;
    bool opened = false;
    qint64 pausedMilliseconds = 0;
    // Runs on this (GUI) thread at every pause of a worker.
    std::function<void(int milliseconds)> onPause;
    // Runs before the upgrade worker's thread starts.
    std::function<void(UpgradeThread*)> onStart;
    UpgradeThread* worker() const { return m_worker; }
    // The clock of the bench's workers: each pause added up, with onPause.
    Pause::Clock clock()
    {
        return [this](int milliseconds) { pause(milliseconds); };
    }

private:
    // Runs this thread's events (without the polling delays of qWaitFor, so
    // that each pause of a worker costs no time) until `thread` has ended.
    static bool runUntilFinished(QThread* thread)
    {
        QEventLoop loop;
        connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        if (!thread->isFinished()) loop.exec();
        return thread->isFinished();
    }

    void pause(int milliseconds)
    {
        QMetaObject::invokeMethod(
            this,
            [this, milliseconds] {
                pausedMilliseconds += milliseconds;
                if (onPause) onPause(milliseconds);
            },
            QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
    }

    std::unique_ptr<SimPlatform> m_platform = std::make_unique<SimPlatform>();  // outlives `unit`: see the destructor
    UpgradeThread* m_worker = nullptr;
};
