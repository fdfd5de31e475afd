#include "cli/setupcheck.h"

#include "app/modelcatalogue.h"
#include "cli/camerasharingcheck.h"
#include "platform/massstorage.h"
#include "platform/setupfacts.h"
#include "upgrade/scsiprotocol.h"

#include <cstring>

namespace {

const QString kInstallRules =
    QStringLiteral("as root: install -m 644 packaging/70-velquarin-oria.rules /etc/udev/rules.d/ && udevadm control "
                   "--reload (the package installs them itself), then unplug and re-plug the bar");

QString nodeKind(NodeFacts::Kind kind)
{
    switch (kind) {
    case NodeFacts::Kind::Camera:
        return QStringLiteral("camera");
    case NodeFacts::Kind::Sound:
        return QStringLiteral("sound");
    case NodeFacts::Kind::Upgrade:
        return QStringLiteral("upgrade port");
    }
    return QString();
}

// The boot stage an upgrade node shows, by what the system read from it.
DeviceState bootStageOf(MassStoragePort& massStorage, int productFamily, const QString& node)
{
    std::uint8_t inquiry[scsi::InquiryLength] = {};
    if (!massStorage.storedInquiry(node, inquiry))
        return DeviceStateUnrecognised;
    const scsi::InquiryVerdict verdict = scsi::judgeInquiry(productFamily, inquiry, sizeof inquiry);
    return verdict.vendorAccepted ? verdict.state : DeviceStateUnrecognised;
}

QString stageName(DeviceState state)
{
    switch (state) {
    case DeviceStateRom:
        return QStringLiteral("ROM");
    case DeviceStateUpdater:
        return QStringLiteral("Updater");
    case DeviceStateUBoot:
        return QStringLiteral("u-Boot");
    default:
        return QString();
    }
}

void checkBar(QVector<CheckLine>& lines, SetupPort& setup, const UsbDeviceFacts& device, const QString& stage)
{
    const QString name = QStringLiteral("%1 (%2)").arg(device.port, device.product);
    lines.append({QStringLiteral("bar"), true,
                  stage.isEmpty() ? name + QStringLiteral(": a camera") : name + QStringLiteral(": in its boot stage ") + stage,
                  QString(), device.port});
    for (const NodeFacts& node : device.nodes) {
        const int error = node.openError >= 0 ? node.openError : setup.tryOpen(node.node);
        CheckLine line{nodeKind(node.kind) + ' ' + node.node, error == 0, QString(), QString(), device.port};
        if (error == 0) {
            line.detail = QStringLiteral("this user may open it");
        } else {
            line.detail = QStringLiteral("this user may not open it: %1 (errno %2)")
                              .arg(QString::fromLocal8Bit(std::strerror(error)))
                              .arg(error);
            line.fix = QStringLiteral("the udev rules give the access; ") + kInstallRules;
        }
        lines.append(line);
    }
    CheckLine power{QStringLiteral("USB power"), device.power == QLatin1String("on"), QString(), QString(), device.port};
    if (power.ok) {
        power.detail = QStringLiteral("always on");
    } else {
        power.detail = device.power.isEmpty()
                           ? QStringLiteral("unknown")
                           : QStringLiteral("%1: the bar may be suspended and drop off during an upgrade").arg(device.power);
        power.fix = QStringLiteral("the udev rules keep it on; ") + kInstallRules;
    }
    lines.append(power);
}

}  // namespace

QVector<CheckLine> checkSetup(SetupPort& setup, MassStoragePort& massStorage, int productFamily,
                              const QString& sevenZip)
{
    QVector<CheckLine> lines;
    const SetupFacts facts = setup.facts();
    if (sevenZip.isEmpty())
        lines.append({QStringLiteral("7-Zip"), false, QStringLiteral("no 7z beside the program or on the path"),
                      QStringLiteral("as root: apt install p7zip-full"), QString()});
    else
        lines.append({QStringLiteral("7-Zip"), true, sevenZip, QString(), QString()});

    CheckLine rules{QStringLiteral("udev rules"), !facts.rulesFound.isEmpty(), QString(), QString(), QString()};
    if (rules.ok) {
        rules.detail = facts.rulesFound.first();
    } else {
        rules.detail = QStringLiteral("%1 is in none of %2").arg(facts.rulesFile, facts.rulesFolders.join(QStringLiteral(", ")));
        if (!facts.rulesElsewhere.isEmpty())
            rules.detail += QStringLiteral(" (%1 is not read by udev)").arg(facts.rulesElsewhere.join(QStringLiteral(", ")));
        rules.fix = kInstallRules;
    }
    lines.append(rules);

    for (const KernelModuleFacts& module : facts.modules) {
        CheckLine line{QStringLiteral("kernel module ") + module.name, module.available, QString(), QString(), QString()};
        line.detail = module.loaded ? QStringLiteral("loaded")
                      : module.available ? QStringLiteral("not loaded; the kernel loads it when a bar needs it")
                                         : QStringLiteral("not in this kernel");
        if (!module.available)
            line.fix = QStringLiteral("install the running kernel's modules (package linux-image-*), or load it: modprobe ")
                       + module.name;
        lines.append(line);
    }

    const quint32 barVendor = ModelCatalogue::brandingFor(productFamily).vendorId;
    QVector<UsbDeviceFacts> bars;
    for (const UsbDeviceFacts& device : facts.usbDevices) {
        bool camera = false;
        DeviceState stage = DeviceStateUnrecognised;
        for (const NodeFacts& node : device.nodes) {
            camera = camera || (node.kind == NodeFacts::Kind::Camera && device.vendorId == barVendor);
            if (node.kind == NodeFacts::Kind::Upgrade && stage == DeviceStateUnrecognised)
                stage = bootStageOf(massStorage, productFamily, node.node);
        }
        if (!camera && stage == DeviceStateUnrecognised)
            continue;
        bars.append(device);
        checkBar(lines, setup, device, stageName(stage));
    }
    if (bars.isEmpty())
        lines.append({QStringLiteral("bars"), true, QStringLiteral("none plugged in"), QString(), QString()});
    appendCameraSharingLines(lines, facts, bars);
    return lines;
}
