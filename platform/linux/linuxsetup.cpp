/*
 * Gathers what a setup check needs on Linux. It covers the udev rules file's install locations,
 * the current user, the kernel release and its module folder, and whether it runs in a container.
 * It also records which of three modules are loaded or available, the cameras PipeWire shares, and
 * the USB devices behind camera, sound and SCSI generic nodes. Every read goes through
 * LinuxSystem, so the same checks run against a test system. tryOpen tests a node's permissions by
 * opening and closing it.
 */
#include "platform/linux/linuxsetup.h"

#include "platform/linux/linuxsystem.h"
#include "platform/linux/pipewirecameras.h"

#include <QRegularExpression>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace {

const QString kRulesFile = QStringLiteral("70-velquarin-oria.rules");
// Where udev reads rules, and where `make install` puts them instead.
const QStringList kRulesFolders = {QStringLiteral("/etc/udev/rules.d"), QStringLiteral("/run/udev/rules.d"),
                                   QStringLiteral("/usr/lib/udev/rules.d"), QStringLiteral("/lib/udev/rules.d")};
const QStringList kOtherRulesFolders = {QStringLiteral("/usr/local/lib/udev/rules.d")};
// The camera, the mass-storage device of the boot stages and its SCSI generic node.
// The rules of the source tree the program was built from, for a program
// run from its build folder.
const QString kSourceTreeRules = QStringLiteral(ORIA_SOURCE_TREE_RULES);
const QStringList kModules = {QStringLiteral("uvcvideo"), QStringLiteral("usb-storage"), QStringLiteral("sg")};

// PipeWire answers within milliseconds where it runs.
const int kPipeWireTimeoutMs = 1000;

// The USB device (the folder with idVendor) a sysfs device sits below.
QString usbDeviceOf(const LinuxSystem& system, QString path)
{
    // The first folder upward with an idVendor file is the USB device, so interface folders, which
    // lack it, are passed over.
    while (path.startsWith(QLatin1String("/sys/devices/"))) {
        if (!system.readSysfs(path + QStringLiteral("/idVendor")).isNull())
            return path;
        path = path.left(path.lastIndexOf('/'));
    }
    return QString();
}

bool moduleListed(const LinuxSystem& system, const QString& list, const QString& name)
{
    // "kernel/drivers/usb/storage/usb-storage.ko.xz: ...": the file name
    // with either spelling of the name.
    const QString pattern = QString(name).replace('-', QStringLiteral("[-_]"));
    // "usb-storage" becomes "usb[-_]storage\.ko" at a line start or after a slash, matching
    // ".../usb-storage.ko.xz" and "usb_storage.ko"; the multiline option makes ^ match at each
    // line of the list.
    const QRegularExpression entry(QStringLiteral("(^|/)%1\\.ko").arg(pattern), QRegularExpression::MultilineOption);
    return entry.match(QString::fromUtf8(system.readSysfs(list))).hasMatch();
}

}  // namespace

SetupFacts LinuxSetup::facts()
{
    SetupFacts facts;
    facts.rulesFile = kRulesFile;
    facts.rulesFolders = kRulesFolders;
    // Both lists are searched: a copy in a standard folder counts as found, one in /usr/local/lib
    // as elsewhere.
    for (const QString& folder : kRulesFolders + kOtherRulesFolders) {
        if (m_system.listSysfs(folder).contains(kRulesFile))
            (kRulesFolders.contains(folder) ? facts.rulesFound : facts.rulesElsewhere) << folder + '/' + kRulesFile;
    }
    // The first copy found elsewhere is the source, else the source-tree rules if that path
    // resolves, else empty.
    facts.rulesSource = facts.rulesElsewhere.value(0);
    if (facts.rulesSource.isEmpty() && !m_system.resolveSysfs(kSourceTreeRules).isEmpty())
        facts.rulesSource = kSourceTreeRules;
    const passwd* account = ::getpwuid(::geteuid());
    // With no passwd entry the numeric effective uid is shown instead.
    facts.user = account ? QString::fromLocal8Bit(account->pw_name) : QString::number(::geteuid());

    facts.kernelRelease = QSysInfo::kernelVersion();
    const QString modules = QStringLiteral("/lib/modules/") + facts.kernelRelease;
    facts.kernelModulesFound = !m_system.resolveSysfs(modules).isEmpty();
    // Set by docker, podman, and systemd's container managers.
    facts.container = !m_system.resolveSysfs(QStringLiteral("/.dockerenv")).isEmpty()
                      || !m_system.resolveSysfs(QStringLiteral("/run/.containerenv")).isEmpty()
                      || !m_system.readSysfs(QStringLiteral("/run/systemd/container")).isEmpty();
    const QStringList loaded = m_system.listSysfs(QStringLiteral("/sys/module"));
    for (const QString& name : kModules) {
        KernelModuleFacts module;
        module.name = name;
        // /sys/module spells names with underscores, so "usb-storage" is looked up as
        // "usb_storage".
        module.loaded = loaded.contains(QString(name).replace('-', '_'));
        // A loaded module counts as available; otherwise it must be listed in modules.builtin or
        // modules.dep for the running kernel.
        module.available = module.loaded || moduleListed(m_system, modules + QStringLiteral("/modules.builtin"), name)
                           || moduleListed(m_system, modules + QStringLiteral("/modules.dep"), name);
        facts.modules.append(module);
    }

    // Waits up to one second; daemonFound is false when no PipeWire answers.
    const PipeWireCameraList shared = m_system.sharedCameras(kPipeWireTimeoutMs);
    facts.cameraSharingFound = shared.daemonFound;
    for (const PipeWireCameraNode& node : shared.nodes)
        if (!node.v4l2Path.isEmpty())
            facts.sharedCameras.insert(node.v4l2Path, node.name);

    // Every video4linux entry is tried; addNode drops those not on USB.
    for (const QString& name : m_system.listSysfs(QStringLiteral("/sys/class/video4linux")))
        addNode(facts, QStringLiteral("/sys/class/video4linux/") + name, {NodeFacts::Kind::Camera, "/dev/" + name, -1});
    static const QRegularExpression card(QStringLiteral("^card(\\d+)$"));
    for (const QString& name : m_system.listSysfs(QStringLiteral("/sys/class/sound"))) {
        const QRegularExpressionMatch match = card.match(name);
        // Only "cardN" entries count; N picks the control node /dev/snd/controlCN.
        if (match.hasMatch())
            addNode(facts, QStringLiteral("/sys/class/sound/") + name,
                    {NodeFacts::Kind::Sound, QStringLiteral("/dev/snd/controlC") + match.captured(1), -1});
    }
    for (const QString& name : m_system.listSysfs(QStringLiteral("/sys/class/scsi_generic")))
        addNode(facts, QStringLiteral("/sys/class/scsi_generic/") + name, {NodeFacts::Kind::Upgrade, "/dev/" + name, -1});
    return facts;
}

int LinuxSetup::tryOpen(const QString& node)
{
    const int fd = m_system.openNode(node);
    if (fd < 0)
        return -fd;
    // 0 means the node opened and was closed at once; otherwise the errno is returned.
    m_system.closeNode(fd);
    return 0;
}

void LinuxSetup::addNode(SetupFacts& facts, const QString& sysClassEntry, NodeFacts node)
{
    const QString usbDevice = usbDeviceOf(m_system, m_system.resolveSysfs(sysClassEntry));
    if (usbDevice.isEmpty())
        return;  // not on USB
    // The last folder of the USB device path, such as "1-2.3", groups every node of one device
    // under one entry.
    const QString port = usbDevice.section('/', -1);
    for (UsbDeviceFacts& device : facts.usbDevices) {
        if (device.port == port) {
            device.nodes.append(node);
            return;
        }
    }
    UsbDeviceFacts device;
    device.port = port;
    device.product = m_system.readSysfsText(usbDevice + QStringLiteral("/product"));
    // The ids are read as hex; an unreadable file gives 0.
    device.vendorId = m_system.readSysfsText(usbDevice + QStringLiteral("/idVendor")).toUInt(nullptr, 16);
    device.productId = m_system.readSysfsText(usbDevice + QStringLiteral("/idProduct")).toUInt(nullptr, 16);
    device.power = m_system.readSysfsText(usbDevice + QStringLiteral("/power/control"));
    device.nodes.append(node);
    facts.usbDevices.append(device);
}
