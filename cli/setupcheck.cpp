/*
 * Builds the setup check report as a list of CheckLine entries. The report covers the udev rules,
 * each kernel module, each plugged-in bar with its nodes and USB power, and then the
 * camera-sharing lines. It works from one SetupFacts snapshot, plus open attempts on nodes and the
 * stored SCSI inquiry of upgrade nodes. Every line this file marks not ok also gets a fix text
 * saying what restores it.
 */
#include "cli/setupcheck.h"

#include "app/messagetext.h"
#include "app/modelcatalogue.h"
#include "cli/camerasharingcheck.h"
#include "cli/oriactllanguage.h"
#include "platform/massstorage.h"
#include "platform/setupfacts.h"
#include "upgrade/scsiprotocol.h"


namespace {

// How to put the rules where udev reads them: a command when a copy of the
// file is on this computer, plain words otherwise.
QString installRules(const SetupFacts& facts)
{
    // With the rules file present locally, the fix is a command naming that copy; otherwise it is
    // the rules file name with words on where to get it.
    if (!facts.rulesSource.isEmpty())
        return oriactlText("as root: install -m 644 %1 /etc/udev/rules.d/ && udevadm control --reload, then unplug and "
                              "re-plug the bar")
            .arg(facts.rulesSource);
    return oriactlText("install the program's package (velquarin-oria), which installs them; or, as root, copy %1 "
                          "from the program's source (packaging/) to /etc/udev/rules.d and run udevadm control --reload; "
                          "then unplug and re-plug the bar")
        .arg(facts.rulesFile);
}

// The rules' uaccess gives the user of the active local session the nodes
// of a bar that appears; setfacl gives them now, until the bar leaves.
QString grantNow(const SetupFacts& facts, const QString& node)
{
    return oriactlText("as root, until the bar leaves the bus: setfacl -m u:%1:rw %2").arg(facts.user, node);
}

QString keepPowerNow(const UsbDeviceFacts& device)
{
    return oriactlText("as root: echo on > /sys/bus/usb/devices/%1/power/control").arg(device.port);
}

QString usbIds(const UsbDeviceFacts& device)
{
    // Each id is four hex digits, zero-padded; for example, vendor 0x1 and product 0x2a give
    // "0001:002a".
    return QStringLiteral("%1:%2").arg(device.vendorId, 4, 16, QLatin1Char('0')).arg(device.productId, 4, 16, QLatin1Char('0'));
}

// The rules match the bars by the catalogue's vendor and product ids.
bool underBarIds(const UsbDeviceFacts& device)
{
    // Any model of the catalogue counts, whatever its product family.
    for (const ModelCatalogue::Model& model : ModelCatalogue::models())
        if (model.vendorId == device.vendorId && model.productId == device.productId)
            return true;
    return false;
}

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
    // Reached only for a value outside the listed kinds; it gives an empty name.
    return QString();
}

// The boot stage an upgrade node shows, by what the system read from it.
DeviceState bootStageOf(MassStoragePort& massStorage, int productFamily, const QString& node)
{
    // The buffer starts zeroed. A node without a stored inquiry has no known stage.
    std::uint8_t inquiry[scsi::InquiryLength] = {};
    if (!massStorage.storedInquiry(node, inquiry))
        return DeviceStateUnrecognised;
    const scsi::InquiryVerdict verdict = scsi::judgeInquiry(productFamily, inquiry, sizeof inquiry);
    // Only a boot-loader verdict yields a stage. Any other inquiry counts as unrecognised, so that
    // node alone does not make the device a bar.
    return verdict.isBootLoader() ? verdict.state : DeviceStateUnrecognised;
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

// Why this user may not open a bar's node, and what gives the access.
QString nodeFix(const SetupFacts& facts, const UsbDeviceFacts& device, DeviceState stage, const QString& node)
{
    // The fixes are tried in order: no rules installed; then a boot ROM under foreign ids, where
    // re-plugging would not help; otherwise re-plug, or grant access now.
    if (facts.rulesFound.isEmpty())
        return oriactlText("the udev rules give the access; ") + installRules(facts);
    // A boot ROM's blank identification is many a flash disk's too: the rules
    // hand its node out only under the bars' own USB ids.
    if (stage == DeviceStateRom && !underBarIds(device))
        return oriactlText("the installed rules hand out a boot ROM's node only under the bars' USB ids, and this one "
                              "shows %1; ")
                   .arg(usbIds(device))
               + grantNow(facts, node);
    return oriactlText("the installed rules give the access to the user of the active local session when the bar "
                          "appears: unplug and re-plug it while logged in at the computer; or ")
           + grantNow(facts, node);
}

CheckLine powerLine(const SetupFacts& facts, const UsbDeviceFacts& device)
{
    // ok only when the power control reads exactly "on"; any other value, or none, gets a fix.
    CheckLine power{QStringLiteral("USB power"), device.power == QLatin1String("on"), QString(), QString(), device.port};
    if (power.ok) {
        power.detail = oriactlText("always on");
        return power;
    }
    power.detail = device.power.isEmpty()
                       ? oriactlText("unknown")
                       : oriactlText("%1: the bar may be suspended and drop off during an upgrade").arg(device.power);
    // Foreign ids are checked before installed rules, since the rules would not cover this device
    // even once installed.
    if (!underBarIds(device))
        power.fix = oriactlText("the udev rules keep the power on only under the bars' own USB ids, and this device "
                                   "shows %1; ")
                        .arg(usbIds(device))
                    + keepPowerNow(device);
    else if (facts.rulesFound.isEmpty())
        power.fix = oriactlText("the udev rules keep it on; ") + installRules(facts);
    else
        power.fix = oriactlText("the installed rules keep it on from the bar's next plug-in: unplug and re-plug it; or ")
                    + keepPowerNow(device);
    return power;
}

void checkBar(QVector<CheckLine>& lines, SetupPort& setup, const SetupFacts& facts, const UsbDeviceFacts& device,
              DeviceState stage)
{
    const QString name = QStringLiteral("%1 (%2)").arg(device.port, device.product);
    // The bar's own line is always ok; its detail tells a camera from a device in a boot stage.
    lines.append({QStringLiteral("bar"), true,
                  stage == DeviceStateUnrecognised ? name + oriactlText(": a camera")
                                                   : name + oriactlText(": in its boot stage ") + stageName(stage),
                  QString(), device.port});
    for (const NodeFacts& node : device.nodes) {
        // A non-negative openError was already recorded in the facts; a negative one makes the
        // node get opened now through setup.
        const int error = node.openError >= 0 ? node.openError : setup.tryOpen(node.node);
        // Each node's line carries the device port, like the bar and power lines, so they can be
        // grouped by bar.
        CheckLine line{nodeKind(node.kind) + ' ' + node.node, error == 0, QString(), QString(), device.port};
        if (error == 0) {
            line.detail = oriactlText("this user may open it");
        } else {
            line.detail = oriactlText("this user may not open it: %1 (errno %2)")
                              .arg(systemErrorText(error))
                              .arg(error);
            line.fix = nodeFix(facts, device, stage, node.node);
        }
        lines.append(line);
    }
    lines.append(powerLine(facts, device));
}

CheckLine moduleLine(const SetupFacts& facts, const KernelModuleFacts& module)
{
    // ok follows availability, so a module not yet loaded but available still passes.
    CheckLine line{QStringLiteral("kernel module ") + module.name, module.available, QString(), QString(), QString()};
    if (module.loaded)
        line.detail = oriactlText("loaded");
    else if (module.available)
        line.detail = oriactlText("not loaded; the kernel loads it when a bar needs it");
    else if (facts.container)
        line.detail = oriactlText("not loaded, and this container has no modules of the running kernel");
    else if (!facts.kernelModulesFound)
        line.detail = oriactlText("the running kernel's modules (%1) are not installed").arg(facts.kernelRelease);
    else
        line.detail = oriactlText("not in this kernel (%1)").arg(facts.kernelRelease);
    // Only an unavailable module gets a fix, chosen in the same order as its detail: container,
    // missing module tree, then a kernel built without it.
    if (module.available)
        return line;
    if (facts.container)
        line.fix = oriactlText("a container cannot load kernel modules: on the host, as root: modprobe ") + module.name;
    else if (!facts.kernelModulesFound)
        line.fix = oriactlText("as root: apt install linux-image-%1, or boot a kernel whose modules are installed")
                       .arg(facts.kernelRelease);
    else
        line.fix = oriactlText("this kernel was built without it: boot one that has it, such as Debian's "
                                  "linux-image-amd64");
    return line;
}

}  // namespace

QVector<CheckLine> checkSetup(SetupPort& setup, MassStoragePort& massStorage, int productFamily)
{
    QVector<CheckLine> lines;
    const SetupFacts facts = setup.facts();
    // Rules count as found when any path matched; the first match is shown as the detail.
    CheckLine rules{QStringLiteral("udev rules"), !facts.rulesFound.isEmpty(), QString(), QString(), QString()};
    if (rules.ok) {
        rules.detail = facts.rulesFound.first();
    } else {
        rules.detail = oriactlText("%1 is in none of %2").arg(facts.rulesFile, facts.rulesFolders.join(QStringLiteral(", ")));
        // Copies found in folders udev does not read are named, so the person can see why they did
        // not count.
        if (!facts.rulesElsewhere.isEmpty())
            rules.detail += oriactlText(" (%1 is not read by udev)").arg(facts.rulesElsewhere.join(QStringLiteral(", ")));
        rules.fix = installRules(facts);
    }
    lines.append(rules);

    for (const KernelModuleFacts& module : facts.modules)
        lines.append(moduleLine(facts, module));

    // The camera test needs this family's branding vendor as well as a catalogue id pair.
    const quint32 barVendor = ModelCatalogue::brandingFor(productFamily).vendorId;
    QVector<UsbDeviceFacts> bars;
    for (const UsbDeviceFacts& device : facts.usbDevices) {
        bool camera = false;
        DeviceState stage = DeviceStateUnrecognised;
        for (const NodeFacts& node : device.nodes) {
            camera = camera || (node.kind == NodeFacts::Kind::Camera && device.vendorId == barVendor && underBarIds(device));
            // The first upgrade node with a recognised stage sets the stage; the later ones are
            // not inquired.
            if (node.kind == NodeFacts::Kind::Upgrade && stage == DeviceStateUnrecognised)
                stage = bootStageOf(massStorage, productFamily, node.node);
        }
        // A device that is neither a bar camera nor in a boot stage gets no lines at all.
        if (!camera && stage == DeviceStateUnrecognised)
            continue;
        bars.append(device);
        checkBar(lines, setup, facts, device, stage);
    }
    // No bars is reported as ok, so an empty bus alone does not fail the check.
    if (bars.isEmpty())
        lines.append({QStringLiteral("bars"), true, oriactlText("none plugged in"), QString(), QString()});
    // The camera-sharing lines get only the devices kept as bars.
    appendCameraSharingLines(lines, facts, bars);
    return lines;
}
