#pragma once

#include "platform/failure.h"
#include "platform/pause.h"
#include "upgrade/devicestate.h"
#include "upgrade/scriptplan.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <utility>

class MassStoragePort;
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
    // `bootLoaders`: where the bar's boot loader is looked for (thread-safe).
    // `extensionUnit` is the window's; the window leaves it alone until the
    // report arrives.
    UpgradeThread(MassStoragePort& bootLoaders, int family, bool cameraOpen, UVCExtensionUnit* extensionUnit,
                  QObject* parent = nullptr);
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
    // The USB port of the bar to upgrade: the camera that is switched into
    // its boot loader, or the bar chosen for a recovery. Without one, a
    // recovery takes the bar only when it is alone in its boot loader.
    void setBarPort(const QString& port) { m_barPort = port; }
    // The clock of the run's pauses (empty: the thread waits). Before the run.
    void setClock(Pause::Clock clock) { m_running.setClock(std::move(clock)); }

    // The report's text when this user may not open the bar's boot loader
    // (or the system refused its commands): no retry helps until the udev
    // rules give the access.
    static QString permissionMissingMessage();
    // The report's text when several bars are in their boot loaders and
    // the run was not told which one to take; `ports` lists their USB ports.
    static QString severalBarsMessage(const QString& ports);
    // Whether the failure's message says what the user has to do (a missing
    // permission, a choice among bars, a package to choose again), so that
    // re-plugging would not help.
    static bool tellsWhatToDo(const Failure& failure);
    // The report's text when a file of the package was changed after its
    // check: that image was not sent.
    static QString packageChangedMessage();

    // The audio module's image over the extension unit: why the module was
    // not upgraded (its failure sets m_audioFailed; the camera is then left
    // alone), Kind::None when it was or has nothing to take.
    Failure upgradeAudio();

signals:
    void workFinished();
    void workStart();
    void onUpgradeReport(bool success, int progress, QString message);
    // Why the run failed, said just before its failure report.
    void onUpgradeFailed(Failure failure);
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
    // Sets the running flag, says workStart and runs doWork().
    void start();
    // Runs the upgrade, then says workFinished. Without start() the flag is
    // clear: the run ends with a failure report and leaves the bar alone.
    void doWork();
    // Ends the current wait at once; the run then reports a failure.
    void stop();
    // The bar left the bus (thread-safe): while its audio module is being
    // upgraded that ends the run at once; later the bar leaves on purpose.
    void barRemoved();

private:
    void runUpgrade();
    // The audio module's image: why the module was not upgraded although
    // the package has its image.
    Failure audioStep();
    // The camera, from whichever state it is in; Kind::None once the bar
    // acknowledged its script.
    Failure upgradeCamera(ScsiTransport& transport);
    // ROM and Updater stages up to u-Boot.
    Failure bootIntoUBoot(ScsiTransport& transport, ScriptRunner& runner);
    Failure runPackageScript(ScsiTransport& transport, ScriptRunner& runner);
    // Probes every 500 ms, at most `probes` times, after `firstPause`: found
    // (Kind::None), stopped, timed out, or what the last probe found instead.
    // A bar found still in the `leaving` stage has not left the bus yet: the
    // wait goes on.
    Failure waitForBootLoader(ScsiTransport& transport, int firstPause, int probes,
                              DeviceState leaving = DeviceStateUnrecognised);
    bool running();
    // The audio step goes on: not stopped and the bar still there.
    bool audioGoesOn();
    // The images a bar found in this boot stage needs: checked, not empty
    // and unchanged since.
    Failure recoveryImagesChecked();
    void setProgressTotal(qint64 total);
    void addSent(qint64 bytes);
    // The run's one report: success for Kind::None, otherwise the failure
    // with its message ("Upgrade failed." when it has none of its own).
    void report(Failure failure);
    // What probing found instead of a bar to upgrade, with its message when
    // that tells the user what to do.
    static Failure probeFailure(const ScsiTransport& transport);
    // The report's text for a failure that brings none of its own.
    static QString messageFor(const Failure& failure);

    Pause m_running;  // running from start() to stop(), and every pause of the run
    MassStoragePort& m_bootLoaders;
    int m_family;
    bool m_cameraOpen;
    UVCExtensionUnit* m_extensionUnit;
    DeviceState m_devState = DeviceStateUnrecognised;
    bool m_audioFailed = false;
    QMutex m_audioMutex;        // guards the two below
    bool m_audioStep = false;
    bool m_barRemoved = false;  // during the audio step
    QString m_packageFolder;
    QString m_barPort;
    script::Plan m_plan;  // the package's script and images as they were checked
    qint64 m_sent = 0;
    qint64 m_total = 0;
    int m_shownPermille = -1;
};
