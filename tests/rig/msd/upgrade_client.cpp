// rig-upgrade-client: runs the program's Linux mass-storage transport, script
// runner, upgrade worker and `oriactl check` in the rig's guest, against the
// kernel's usb-storage and sg and the simulated boot loader behind
// FunctionFS. Prints one "CHECK PASS|FAIL" line per check; exits 0 only when
// every check passed.
//
// Usage: rig-upgrade-client --family N --user UID --phase transport
//        rig-upgrade-client --family N --phase recover --stage 0|1
//        rig-upgrade-client --family N --user UID --phase among
// "transport" expects the boot loader in u-Boot; "recover" one in the given
// stage (0 ROM, 1 Updater), which the worker takes to u-Boot and upgrades;
// "among" the boot loader in u-Boot on /dev/sg1 behind another maker's disk
// on /dev/sg0.
#include "../client/checklist.h"

#include "cli/oriactl.h"
#include "cli/upgraderun.h"
#include "platform/linux/linuxmassstorage.h"
#include "platform/linux/linuxplatform.h"
#include "platform/linux/linuxsystem.h"
#include "platform/platform.h"
#include "upgrade/scriptplan.h"
#include "upgrade/scriptrunner.h"
#include "upgrade/scsitransport.h"
#include "upgrade/upgradepackage.h"
#include "upgrade/upgradethread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <QThread>

#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kNode = QStringLiteral("/dev/sg0");

// Every log line goes to the client's log and is kept for the checks.
QStringList& logLines()
{
    static QStringList lines;
    return lines;
}

void keepLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    logLines().append(message);
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

bool logged(const QString& text)
{
    for (const QString& line : logLines())
        if (line.contains(text))
            return true;
    return false;
}

// The running kernel. `readOnly` opens the nodes as a user who may only
// read them: the sg driver then refuses every command outside its list of
// standard ones, the vendor opcode included, unless the caller holds
// CAP_SYS_RAWIO; through a read-write open it passes them all.
class RigSystem : public RealLinuxSystem {
public:
    explicit RigSystem(bool readOnly) : m_readOnly(readOnly) {}
    int openNode(const QString& path) override
    {
        if (!m_readOnly)
            return RealLinuxSystem::openNode(path);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        return fd < 0 ? -errno : fd;
    }

private:
    bool m_readOnly;
};

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray image(int size, int seed)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i) data[i] = char(i * 31 + seed);
    return data;
}

bool writePackage(const QString& folder, const QByteArray& script)
{
    QDir().mkpath(folder);
    return writeFile(folder + "/auto_update.txt", script) && writeFile(folder + "/kernel", image(100000, 7))
           && writeFile(folder + "/usb_updater.bin", image(6000, 3)) && writeFile(folder + "/u-boot.bin", image(70000, 5));
}

// Probes and runs the package's script; 0 when it ran to its end, 1 when it
// failed, 2 when the permission was missing, 3 when no bar was found.
int runPackage(bool readOnly, int family, const QString& folder)
{
    RigSystem system(readOnly);
    LinuxMassStorage port(system);
    ScsiTransport transport(port);
    DeviceState state;
    if (!transport.probeDevice(family, state) || state != DeviceStateUBoot)
        return 3;
    ScriptRunner runner(transport, folder);
    const int result = runner.runScript("auto_update.txt");
    if (transport.accessDenied())
        return 2;
    return result == 0 ? 0 : 1;
}

// `run` in a child process that has given up root for `uid`; its exit status.
int runAs(uid_t uid, const std::function<int()>& run)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0 || geteuid() == 0)
            _exit(4);
        const int result = run();
        std::fflush(nullptr);
        _exit(result);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 5;
}

// The upgrade worker as `oriactl recover` runs it, on the system's
// mass-storage devices, with the package unpacked in `folder`.
UpgradeRunResult recoverWithTheWorker(int family, const QString& folder)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    // Its script and recovery images read as the package check reads them.
    script::Plan plan = script::planScript(folder, "auto_update.txt");
    script::addRecoveryImages(folder, plan);
    RealLinuxSystem system;
    LinuxMassStorage port(system);
    const UpgradeRunResult result = runUpgradeWorker(port, family, false, nullptr, QString(), folder, plan, {},
                                                     {outStream, errStream, false, false});
    std::printf("rig-client: the worker's steps: %s\n", qPrintable(out.simplified()));
    return result;
}

struct OriactlOutcome {
    int status = -1;
    QString out;
    QString err;
};

// `oriactl check`, in this process on a Linux platform of its own.
OriactlOutcome check(int family)
{
    const std::unique_ptr<Platform> platform = createLinuxPlatform();
    OriactlOutcome outcome;
    QTextStream out(&outcome.out);
    QTextStream err(&outcome.err);
    outcome.status =
        runOriactl({QStringLiteral("check")}, out, err,
                   [&platform](bool, const QStringList&) -> Platform& { return *platform; }, family, false,
                   UpgradeSetup());
    out.flush();
    std::printf("rig-client: oriactl check (status %d):\n%s", outcome.status, qPrintable(outcome.out));
    return outcome;
}

// Whether the sg nodes are gone within `boundMs` (the device left the bus).
bool leftTheBus(LinuxMassStorage& port, int boundMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!port.deviceNames().isEmpty()) {
        if (waited.elapsed() > boundMs)
            return false;
        QThread::msleep(100);
    }
    return true;
}

int transportPhase(rig::Checklist& checks, int family, uid_t user)
{
    RealLinuxSystem system;
    LinuxMassStorage port(system);
    const QStringList names = port.deviceNames();
    checks.check("msd: the boot loader's sg node is listed", names == QStringList{kNode}, names.join(' ').toStdString());
    {
        ScsiTransport transport(port);
        DeviceState state;
        checks.check("msd: the other branding's probe passes the bar over",
                     !transport.probeDevice(1 - family, state) && state == DeviceStateUnrecognised);
        const bool found = transport.probeDevice(family, state);
        checks.check("msd: probe finds the bar in u-Boot", found && state == DeviceStateUBoot,
                     "state " + std::to_string(state));
    }

    const QString package = QStringLiteral("/tmp/package");
    const QByteArray script = "# rig package\nsetenv ota_upgrade_status 1\ntftp 0x21000000 kernel\nsaveenv\n";
    if (!checks.check("msd: package written", writePackage(package, script)))
        return 1;
    checks.check("msd: the script runs to its end over SG_IO as root", runPackage(false, family, package) == 0);
    // The sg driver checks CAP_SYS_RAWIO only on a node opened read-only:
    // a user who may open it read-write (the udev rules) needs no privilege.
    const int direct = runAs(user, [&] { return runPackage(false, family, package); });
    checks.check("msd: as a user, the node opened read-write carries the vendor commands", direct == 0,
                 "result " + std::to_string(direct));
    const int refused = runAs(user, [&] { return runPackage(true, family, package); });
    checks.check("msd: as a user, read-only, the kernel refuses the vendor command", refused == 2,
                 "result " + std::to_string(refused));

    // Without the udev rule the node is root's alone (0644): the user's
    // upgrade ends at once and says what is missing; the log names the node
    // and its errno; oriactl check shows it with the fix.
    ::chmod("/dev/sg0", 0644);
    const int unopenable = runAs(user, [family, package] {
        const UpgradeRunResult result = recoverWithTheWorker(family, package);
        if (result.failure.kind != Failure::Kind::AccessDenied || result.message != UpgradeThread::permissionMissingMessage())
            return 1;
        if (!logged(QStringLiteral("scsi: /dev/sg0 cannot be opened for reading and writing: Permission denied (errno 13)")))
            return 2;
        const OriactlOutcome checked = check(family);
        if (checked.status != 1
            || !checked.out.contains(QStringLiteral("PROBLEM    upgrade port /dev/sg0: this user may not open it: "
                                                    "Permission denied (errno 13)\n           fix: the udev rules")))
            return 3;
        return checked.out.contains(QStringLiteral("in its boot stage u-Boot")) ? 0 : 6;
    });
    checks.check("msd: as a user who may not open the node, the worker says the upgrade port cannot be opened,"
                 " the log names the node and errno, oriactl check shows it with the fix",
                 unopenable == 0, "result " + std::to_string(unopenable));
    ::chmod("/dev/sg0", 0666);
    const int openable = runAs(user, [family] {
        const OriactlOutcome checked = check(family);
        return checked.out.contains(QStringLiteral("ok         upgrade port /dev/sg0: this user may open it")) ? 0 : 1;
    });
    checks.check("msd: oriactl check, once the user may open the node, says so", openable == 0,
                 "result " + std::to_string(openable));

    // "reset" reboots the bar: unanswered, it ends the script successfully,
    // and the boot loader leaves the bus.
    writePackage(package, "saveenv\nreset\nsetenv never 1\n");
    checks.check("msd: an unanswered reset ends the script", runPackage(false, family, package) == 0);
    checks.check("msd: after reset the boot loader leaves the bus", leftTheBus(port, 10000));
    return 0;
}

int recoverPhase(rig::Checklist& checks, int family, int stage)
{
    RealLinuxSystem system;
    LinuxMassStorage port(system);
    {
        ScsiTransport transport(port);
        DeviceState state;
        const bool found = transport.probeDevice(family, state);
        checks.check("msd: probe finds the bar in stage " + std::to_string(stage), found && state == stage,
                     "state " + std::to_string(state));
    }
    if (!checks.check("msd: package written",
                      writePackage(UpgradeSetup::forProgram().packageFolder, "setenv ota_upgrade_status 1\ntftp 0x21000000 kernel\nsaveenv\nreset\n")))
        return 1;
    logLines().clear();
    const UpgradeRunResult result = recoverWithTheWorker(family, UpgradeSetup::forProgram().packageFolder);
    checks.check("msd: the worker recovers the bar from stage " + std::to_string(stage),
                 result.success && result.message == QStringLiteral("Upgrade done."), result.message.toStdString());
    // The worker's probes: the stage it started from, then u-Boot, which
    // came back on the bus after the Updater left it (the guest checks the
    // device program's log for that).
    const QStringList states = logLines().filter(QStringLiteral("device state: "));
    checks.check("msd: the worker found the bar in its stage, then in u-Boot",
                 states.size() >= 2 && states.first() != QStringLiteral("device state: u-Boot")
                     && states.last() == QStringLiteral("device state: u-Boot"),
                 states.join(", ").toStdString());
    checks.check("msd: after reset the boot loader leaves the bus", leftTheBus(port, 10000));
    return 0;
}

// The bar's node is handed to the user `delayMs` after its inode changed,
// as udev's ACL follows devtmpfs's 0600 node (-1: never). The user's probe:
// 0 found, 2 the permission missing, 3 nothing found; and how long it took.
std::pair<int, qint64> probeWhileUdevGrants(int family, uid_t user, const char* node, int delayMs)
{
    ::chmod(node, 0600);  // the node as devtmpfs makes it, this moment
    QElapsedTimer took;
    took.start();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0 || geteuid() == 0)
            _exit(4);
        RealLinuxSystem system;
        LinuxMassStorage port(system);
        ScsiTransport transport(port);
        DeviceState state;
        const bool found = transport.probeDevice(family, state);
        _exit(found && state == DeviceStateUBoot ? 0 : transport.accessDenied() ? 2 : 3);
    }
    if (delayMs >= 0) {
        QThread::msleep(static_cast<unsigned long>(delayMs));
        ::chmod(node, 0666);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ::chmod(node, 0666);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 5, took.elapsed()};
}

int amongPhase(rig::Checklist& checks, int family, uid_t user)
{
    RealLinuxSystem system;
    LinuxMassStorage port(system);
    const QStringList names = port.deviceNames();
    checks.check("msd: another maker's disk and the bar are listed, the disk first",
                 names == (QStringList{QStringLiteral("/dev/sg0"), QStringLiteral("/dev/sg1")}),
                 names.join(' ').toStdString());
    {
        ScsiTransport transport(port);
        DeviceState state;
        const bool found = transport.probeDevice(family, state);
        const QString node = transport.sightings().isEmpty() ? QString() : transport.sightings().first().node;
        checks.check("msd: behind another maker's disk, the probe finds the bar in u-Boot on /dev/sg1",
                     found && state == DeviceStateUBoot && transport.sightings().size() == 1
                         && node == QStringLiteral("/dev/sg1"),
                     node.toStdString());
    }
    const QString package = QStringLiteral("/tmp/package-among");
    if (!checks.check("msd: package written", writePackage(package, "setenv ota_upgrade_status 1\nsaveenv\n")))
        return 1;
    checks.check("msd: the script runs to its end on the bar, past the disk", runPackage(false, family, package) == 0);
    for (const int delay : {0, 300, 2000}) {
        const auto [result, took] = probeWhileUdevGrants(family, user, "/dev/sg1", delay);
        checks.check("msd: as a user, the node handed out " + std::to_string(delay)
                         + " ms after it appeared: the bar is found",
                     result == 0, "result " + std::to_string(result) + " after " + std::to_string(took) + " ms");
    }
    const auto [result, took] = probeWhileUdevGrants(family, user, "/dev/sg1", -1);
    checks.check("msd: as a user, a node never handed out is the missing permission after about 5 s",
                 result == 2 && took >= 4500 && took < 15000,
                 "result " + std::to_string(result) + " after " + std::to_string(took) + " ms");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(keepLog);
    const QStringList args = app.arguments();
    const auto option = [&args](const char* name) {
        const int at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    };
    const int family = option("--family").toInt();
    const QString phase = option("--phase");
    rig::Checklist checks;
    const int result = phase == QLatin1String("recover") ? recoverPhase(checks, family, option("--stage").toInt())
                       : phase == QLatin1String("among") ? amongPhase(checks, family, option("--user").toUInt())
                                                         : transportPhase(checks, family, option("--user").toUInt());
    std::printf("rig: %d of %d upgrade checks passed (%s)\n", checks.total() - checks.failures(), checks.total(),
                qPrintable(phase));
    return result == 0 && checks.failures() == 0 ? 0 : 1;
}
