#pragma once

#include "upgrade/devicestate.h"
#include "upgrade/scriptplan.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

class ScsiTransport;
class ScriptRunner;
class UVCExtensionUnit;

// One firmware upgrade on a thread of its own: the audio module over the
// extension unit, then the camera, switched into its boot loader's
// mass-storage mode and driven with the package's script. A bar already in
// a boot stage skips the audio module and is recovered from that stage.
// Talks to its owner only through its signals; every run ends with exactly
// one onUpgradeReport, then workFinished.
class UpgradeThread : public QObject {
    Q_OBJECT
public:
    // `extensionUnit` is the window's; the window leaves it alone until the
    // report arrives.
    UpgradeThread(int family, bool cameraOpen, UVCExtensionUnit* extensionUnit, QObject* parent = nullptr);
    ~UpgradeThread() override;

    // How long a bar may take to come back as a camera after its upgrade
    // (the window and oriactl wait that long for it).
    static constexpr int ComeBackSeconds = 120;

    // The unpacked package and its checked plan; a run without a usable
    // plan fails before touching the bar.
    void setPackage(const QString& folder, const script::Plan& plan)
    {
        m_packageFolder = folder;
        m_plan = plan;
    }

    // The report's text when this user may not open the bar's boot loader
    // (or the system refused its commands): no retry helps until the udev
    // rules give the access.
    static QString permissionMissingMessage();
    // The report's text when a file of the package was changed after its
    // check: that image was not sent.
    static QString packageChangedMessage();

    // The audio module's image over the extension unit. Its only effect is
    // m_audioFailed and, on failure, the run's report.
    bool upgradeAudio();

signals:
    void workFinished();
    void workStart();
    void onUpgradeReport(bool success, int progress, QString message);
    // A step of the run begins; from the first one that is not `stoppable`
    // on, a stop would leave the bar without firmware, so the owner must not
    // ask for one. A receiver connected directly that decides on a stop
    // under its own lock never stops a run past that point: the run checks
    // for a stop right after this signal.
    void stepStarted(QString step, bool stoppable);
    // Bytes the bar took of the `total` this run sends (the audio image and
    // every image of the script, or of the recovery), known before the first.
    void onProgress(qint64 sent, qint64 total);

public slots:
    void start();
    void doWork();
    // Ends the current wait at once; the run then reports a failure.
    void stop();
    // The bar left the bus (thread-safe): while its audio module is being
    // upgraded that ends the run at once; later the bar leaves on purpose.
    void barRemoved();

private:
    enum class Wait { Found, TimedOut, Stopped, Unopenable };

    void runUpgrade();
    // The audio module was not upgraded although the package has its image.
    bool failAudio();
    void upgradeCamera(ScsiTransport& transport);
    // ROM and Updater stages up to u-Boot; false when the bar did not get there.
    bool bootIntoUBoot(ScsiTransport& transport, ScriptRunner& runner);
    void runPackageScript(ScsiTransport& transport, ScriptRunner& runner);
    // Probes every 500 ms, at most `probes` times, after `firstPause`.
    Wait waitForBootLoader(ScsiTransport& transport, int firstPause, int probes);
    bool running();
    // The audio step goes on: not stopped and the bar still there.
    bool audioGoesOn();
    // The images a bar found in this boot stage needs: checked, not empty
    // and unchanged since; false (logged, reported if one changed) otherwise.
    bool recoveryImagesChecked();
    void setProgressTotal(qint64 total);
    void addSent(qint64 bytes);
    void report(bool success, const QString& text);
    // "Upgrade failed.", or what is missing when this user may not reach
    // the bar's boot loader.
    static QString failureText(const ScsiTransport& transport);
    void reportUnfinished(const QString& text);

    QMutex m_mutex;
    bool m_running = false;
    // stop() may come before start() has run on the worker's thread; the
    // worker then must not start running after it.
    bool m_stopRequested = false;
    int m_family;
    bool m_cameraOpen;
    UVCExtensionUnit* m_extensionUnit;
    DeviceState m_devState = DeviceStateUnrecognised;
    bool m_audioFailed = false;
    QWaitCondition m_wake;  // signalled by stop()
    bool m_reported = false;
    bool m_audioStep = false;   // guarded by m_mutex
    bool m_barRemoved = false;  // during the audio step; guarded by m_mutex
    QString m_packageFolder;
    script::Plan m_plan;  // the package's script and images as they were checked
    qint64 m_sent = 0;
    qint64 m_total = 0;
    int m_shownPermille = -1;
};
