// rig-upgrade-client: runs the program's Linux mass-storage transport and
// script runner in the rig's guest, against the kernel's usb-storage and sg
// and the simulated boot loader behind FunctionFS. Prints one
// "CHECK PASS|FAIL" line per check; exits 0 only when every check passed.
//
// Usage: rig-upgrade-client --family N --user UID
#include "../client/checklist.h"

#include "platform/linux/linuxmassstorage.h"
#include "platform/linux/linuxsystem.h"
#include "upgrade/scriptrunner.h"
#include "upgrade/scsitransport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sys/wait.h>
#include <grp.h>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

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

bool writePackage(const QString& folder, const QByteArray& script)
{
    QDir().mkpath(folder);
    QFile scriptFile(folder + "/auto_update.txt");
    QFile image(folder + "/kernel");
    if (!scriptFile.open(QIODevice::WriteOnly) || !image.open(QIODevice::WriteOnly))
        return false;
    scriptFile.write(script);
    QByteArray data(100000, '\0');
    for (int i = 0; i < data.size(); ++i) data[i] = char(i * 31 + 7);
    image.write(data);
    return true;
}

// Probes and runs the package's script; 0 when it ran to its end, 1 when it
// failed, 2 when the permission was missing, 3 when no bar was found.
int runPackage(bool readOnly, int family, const QString& folder)
{
    RigSystem system(readOnly);
    LinuxMassStorage port(system);
    ScsiTransport transport(port);
    DeviceState state;
    if (!transport.probeDevice(family, state) || state != DeviceStateUBoot) {
        std::unique_ptr<MassStorageDevice> device;
        for (const QString& name : port.deviceNames())
            std::printf("rig-client: %s opens with status 0x%08x as uid %u\n", qPrintable(name),
                     static_cast<unsigned>(port.open(name, device)), getuid());
        return 3;
    }
    ScriptRunner runner(transport, folder);
    const int result = runner.runScript("auto_update.txt");
    if (transport.accessDenied())
        return 2;
    return result == 0 ? 0 : 1;
}

// The same in a child process that has given up root for `uid`.
int runPackageAs(uid_t uid, bool readOnly, int family, const QString& folder)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0
            || geteuid() == 0)
            _exit(4);
        const int result = runPackage(readOnly, family, folder);
        std::fflush(nullptr);
        _exit(result);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 5;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&args](const char* name) {
        const int at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    };
    const int family = option("--family").toInt();
    const uid_t user = option("--user").toUInt();
    rig::Checklist checks;

    RealLinuxSystem system;
    LinuxMassStorage port(system);
    const QStringList names = port.deviceNames();
    checks.check("msd: the boot loader's sg node is listed", names == QStringList{"/dev/sg0"},
                 names.join(' ').toStdString());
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
    checks.check("msd: the script runs to its end over SG_IO as root",
                 runPackage(false, family, package) == 0);
    // The sg driver checks CAP_SYS_RAWIO only on a node opened read-only:
    // a user who may open it read-write (the udev rules) needs no privilege.
    const int direct = runPackageAs(user, false, family, package);
    checks.check("msd: as a user, the node opened read-write carries the vendor commands", direct == 0,
                 "result " + std::to_string(direct));
    const int refused = runPackageAs(user, true, family, package);
    checks.check("msd: as a user, read-only, the kernel refuses the vendor command",
                 refused == 2, "result " + std::to_string(refused));

    // "reset" reboots the bar: unanswered, it ends the script successfully.
    writePackage(package, "saveenv\nreset\nsetenv never 1\n");
    checks.check("msd: an unanswered reset ends the script", runPackage(false, family, package) == 0);
    {
        ScsiTransport transport(port);
        DeviceState state;
        checks.check("msd: after reset no boot loader answers", !transport.probeDevice(family, state));
    }
    std::printf("rig: %d of %d upgrade checks passed\n", checks.total() - checks.failures(), checks.total());
    return checks.failures() == 0 ? 0 : 1;
}
