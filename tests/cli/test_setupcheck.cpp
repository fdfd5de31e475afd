// `oriactl check` over set facts: each line's state and fix are right for the
// computer's situation (the rules installed or not and where a copy is, a
// container, the running kernel's modules, a boot stage under another USB
// id), and a fix is a command that works as printed or plain words, never a
// path that exists only in a source tree that is not there.
#include "cli/setupcheck.h"
#include "platform/setupfacts.h"
#include "tests/upgrade/recordingport.h"

#include <QtTest>

#include <algorithm>
#include <cerrno>

namespace {

// Hands checkSetup exactly the facts a row builds; tryOpen returns 0 for every path, so the rows
// vary a node's access through the error stored in its NodeFacts and the mass-storage device's
// flag, not through this call.
class FakeSetup : public SetupPort {
public:
    SetupFacts given;
    SetupFacts facts() override { return given; }
    int tryOpen(const QString&) override { return 0; }
};

// Used both as the rules file the check looks for and to build the installed copy's path in the
// rows that have the rules installed.
const QString kRules = QStringLiteral("70-velquarin-oria.rules");

}  // namespace

class TestSetupCheck : public QObject {
    Q_OBJECT
private slots:
    void situations_data();
    void situations();
};

// Each row describes one computer and names one report line whose state and fix are checked
// against it.
void TestSetupCheck::situations_data()
{
    QTest::addColumn<bool>("rulesInstalled");  // in /usr/lib/udev/rules.d
    // Where a copy of the rules was found outside the udev folders; noCopy when there is none.
    QTest::addColumn<QString>("rulesSource");
    QTest::addColumn<bool>("container");
    QTest::addColumn<bool>("modulesFound");
    QTest::addColumn<bool>("sgAvailable");
    // The one USB device: its ids, what its node is ("camera", "UBOOT",
    // "ROM"), its power setting and whether this user may open its node.
    QTest::addColumn<QString>("ids");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("power");
    QTest::addColumn<bool>("opens");
    // The line looked at, its state, what its fix says and must not say.
    QTest::addColumn<QString>("subject");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("fixSays");
    // Text the fix must not contain; the test skips this check when it is empty.
    QTest::addColumn<QString>("fixNeverSays");

    const QString noCopy;
    const QString sourceTree = QStringLiteral("/home/dev/oria/packaging/70-velquarin-oria.rules");
    const QString makeInstall = QStringLiteral("/usr/local/lib/udev/rules.d/70-velquarin-oria.rules");
    // Rows expecting ok give an empty fixSays, which any fix contains, and the test's last
    // comparison then requires the fix itself to be empty.
    QTest::newRow("rules installed: all well") << true << noCopy << false << true << true << "343b:010e" << "camera"
                                               << "on" << true << "udev rules" << true << "" << "install";
    // Both copy rows expect the command to name the copy's own path and install into
    // /etc/udev/rules.d/; the make-install row also rejects any mention of the source tree's
    // packaging folder.
    QTest::newRow("rules missing, a copy in the source tree")
        << false << sourceTree << false << true << true << "343b:010e" << "camera" << "on" << true << "udev rules"
        << false << "as root: install -m 644 " + sourceTree + " /etc/udev/rules.d/ && udevadm control --reload"
        << "the package installs";
    QTest::newRow("rules missing, make install's copy")
        << false << makeInstall << false << true << true << "343b:010e" << "camera" << "on" << true << "udev rules"
        << false << "as root: install -m 644 " + makeInstall + " /etc/udev/rules.d/" << "packaging/70";
    QTest::newRow("rules missing, no copy on this computer")
        << false << noCopy << false << true << true << "343b:010e" << "camera" << "on" << true << "udev rules" << false
        << "install the program's package (velquarin-oria)" << "install -m 644";
    // With the rules missing, a closed upgrade node's fix installs the rules instead of offering
    // setfacl.
    QTest::newRow("rules missing: the node's fix installs them")
        << false << sourceTree << false << true << true << "343b:010e" << "UBOOT" << "on" << false
        << "upgrade port /dev/sg1" << false << "the udev rules give the access; as root: install -m 644 " + sourceTree
        << "setfacl";
    // With the rules installed the fix offers a re-plug or setfacl; alice is the user the test
    // sets, and /dev/sg1 is the node path given to every non-camera node.
    QTest::newRow("rules installed, node still closed")
        << true << noCopy << false << true << true << "343b:010e" << "UBOOT" << "on" << false << "upgrade port /dev/sg1"
        << false << "unplug and re-plug it while logged in at the computer; or as root, until the bar leaves the bus: "
                    "setfacl -m u:alice:rw /dev/sg1"
        << "install -m";
    // A "ROM" node gives the mass-storage device an empty product in its inquiry, while the
    // foreign ids 1234:5678 must be quoted in the fix.
    QTest::newRow("boot ROM under another USB id, rules installed")
        << true << noCopy << false << true << true << "1234:5678" << "ROM" << "on" << false << "upgrade port /dev/sg1"
        << false << "only under the bars' USB ids, and this one shows 1234:5678; as root, until the bar leaves the bus: "
                    "setfacl -m u:alice:rw /dev/sg1"
        << "install -m";
    // The sysfs path in the expected command follows from the device's port, which the test sets
    // to 1-3.
    QTest::newRow("boot stage under another USB id: power")
        << true << noCopy << false << true << true << "1234:5678" << "UBOOT" << "auto" << true << "USB power" << false
        << "keep the power on only under the bars' own USB ids, and this device shows 1234:5678; as root: echo on > "
           "/sys/bus/usb/devices/1-3/power/control"
        << "the udev rules keep it on";
    QTest::newRow("bar's power, rules installed")
        << true << noCopy << false << true << true << "343b:010e" << "camera" << "auto" << true << "USB power" << false
        << "the installed rules keep it on from the bar's next plug-in: unplug and re-plug it; or as root: echo on > "
           "/sys/bus/usb/devices/1-3/power/control"
        << "install -m";
    // Ids starting with 1d6b make the test pass family 0 to checkSetup; every other row passes 1.
    QTest::newRow("bar's power, rules missing")
        << false << makeInstall << false << true << true << "1d6b:010e" << "camera" << "auto" << true << "USB power"
        << false << "the udev rules keep it on; as root: install -m 644 " + makeInstall << "echo on";
    // Both container rows lack the kernel's modules; they differ only in whether sg is available,
    // which flips the line from failing to ok.
    QTest::newRow("container without the kernel's modules")
        << true << noCopy << true << false << false << "343b:010e" << "camera" << "on" << true << "kernel module sg"
        << false << "a container cannot load kernel modules: on the host, as root: modprobe sg" << "apt install";
    QTest::newRow("the running kernel's modules not installed")
        << true << noCopy << false << false << false << "343b:010e" << "camera" << "on" << true << "kernel module sg"
        << false << "as root: apt install linux-image-6.1.0-9-amd64" << "modprobe";
    QTest::newRow("a kernel built without sg")
        << true << noCopy << false << true << false << "343b:010e" << "camera" << "on" << true << "kernel module sg"
        << false << "this kernel was built without it" << "modprobe";
    QTest::newRow("sg available in a container") << true << noCopy << true << false << true << "343b:010e" << "camera"
                                                 << "on" << true << "kernel module sg" << true << "" << "modprobe";
}

// Builds one computer's facts from the row, runs checkSetup on them and checks the single line
// whose subject the row names.
void TestSetupCheck::situations()
{
    QFETCH(bool, rulesInstalled);
    QFETCH(QString, rulesSource);
    QFETCH(bool, container);
    QFETCH(bool, modulesFound);
    QFETCH(bool, sgAvailable);
    QFETCH(QString, ids);
    QFETCH(QString, node);
    QFETCH(QString, power);
    QFETCH(bool, opens);
    QFETCH(QString, subject);
    QFETCH(bool, ok);
    QFETCH(QString, fixSays);
    QFETCH(QString, fixNeverSays);

    FakeSetup setup;
    SetupFacts& facts = setup.given;
    facts.rulesFile = kRules;
    // The expected copy fixes install into /etc/udev/rules.d/, the first folder listed here.
    facts.rulesFolders = QStringList{QStringLiteral("/etc/udev/rules.d"), QStringLiteral("/usr/lib/udev/rules.d")};
    // When the row says the rules are missing, rulesFound keeps its default value.
    if (rulesInstalled)
        facts.rulesFound = QStringList{QStringLiteral("/usr/lib/udev/rules.d/") + kRules};
    facts.rulesSource = rulesSource;
    facts.user = QStringLiteral("alice");
    facts.container = container;
    facts.kernelRelease = QStringLiteral("6.1.0-9-amd64");
    facts.kernelModulesFound = modulesFound;
    // The single module entry is sg; its last field is the row's sgAvailable and its middle field
    // is false in every row.
    facts.modules = {{QStringLiteral("sg"), false, sgAvailable}};
    UsbDeviceFacts device;
    device.port = QStringLiteral("1-3");
    device.product = QStringLiteral("a device");
    // Each half of the ids is read as hexadecimal: "343b:010e" gives vendor 0x343B and product
    // 0x010E.
    device.vendorId = ids.section(':', 0, 0).toUInt(nullptr, 16);
    device.productId = ids.section(':', 1).toUInt(nullptr, 16);
    device.power = power;
    const bool camera = node == QLatin1String("camera");
    // A camera gets /dev/video0 and any other node kind an upgrade node at /dev/sg1; a node that
    // must not open stores EACCES, an open one 0.
    device.nodes = {{camera ? NodeFacts::Kind::Camera : NodeFacts::Kind::Upgrade,
                     camera ? QStringLiteral("/dev/video0") : QStringLiteral("/dev/sg1"), opens ? 0 : EACCES}};
    facts.usbDevices = {device};
    RecordingPort massStorage;
    // The same /dev/sg1 on port 1-3 seen through the mass-storage port; its inquiry product is the
    // node name, or empty for "ROM", and it opens as the row says.
    massStorage.devices = {{QStringLiteral("/dev/sg1"),
                            RecordingPort::inquiry("GC", node == QLatin1String("ROM") ? QByteArray() : node.toLatin1()),
                            opens, QStringLiteral("1-3")}};
    const int family = ids.startsWith(QLatin1String("1d6b")) ? 0 : 1;

    const QVector<CheckLine> lines = checkSetup(setup, massStorage, family);
    // Takes the first line with the row's subject; when none has it the test fails and prints that
    // subject.
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const CheckLine& l) { return l.subject == subject; });
    QVERIFY2(line != lines.end(), qPrintable(subject));
    QCOMPARE(line->ok, ok);
    // On failure the actual fix is printed, so the mismatch shows in the test log.
    QVERIFY2(line->fix.contains(fixSays), qPrintable(line->fix));
    QVERIFY2(fixNeverSays.isEmpty() || !line->fix.contains(fixNeverSays), qPrintable(line->fix));
    // A line that is ok has no fix, and every failing line must carry one.
    QCOMPARE(line->fix.isEmpty(), ok);
}

QTEST_GUILESS_MAIN(TestSetupCheck)
#include "test_setupcheck.moc"
