// What `oriactl check` learns from a Linux computer, over a fake kernel:
// where udev would read the device rules, the kernel modules, and the USB
// devices with their camera and upgrade nodes; no node is opened unless asked.
#include "platform/linux/linuxsetup.h"
#include "tests/linux/fakekernel.h"

#include <QSysInfo>
#include <QtTest>

#include <cerrno>

class TestLinuxSetup : public QObject {
    Q_OBJECT
private slots:
    void rulesWhereUdevReadsThem_data();
    void rulesWhereUdevReadsThem();
    void kernelModules();
    void usbDevicesWithTheirNodes();
};

void TestLinuxSetup::rulesWhereUdevReadsThem_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("found");
    QTest::newRow("by hand") << "/etc/udev/rules.d" << true;
    QTest::newRow("the package") << "/usr/lib/udev/rules.d" << true;
    QTest::newRow("make install") << "/usr/local/lib/udev/rules.d" << false;
}

void TestLinuxSetup::rulesWhereUdevReadsThem()
{
    QFETCH(QString, folder);
    QFETCH(bool, found);
    FakeKernel kernel;
    kernel.writeSystemFile(folder + "/70-velquarin-oria.rules", "# rules\n");
    kernel.writeSystemFile("/etc/udev/rules.d/99-other.rules", "# another program's\n");
    const SetupFacts facts = LinuxSetup(kernel).facts();
    const QStringList expected{folder + "/70-velquarin-oria.rules"};
    QCOMPARE(facts.rulesFound, found ? expected : QStringList());
    QCOMPARE(facts.rulesElsewhere, found ? QStringList() : expected);
    // make install's copy is the one to install from (the source tree is not in the fake root).
    QCOMPARE(facts.rulesSource, found ? QString() : expected.first());
    QVERIFY(!facts.user.isEmpty());
}

void TestLinuxSetup::kernelModules()
{
    FakeKernel kernel;
    kernel.writeSystemFile("/sys/module/uvcvideo/refcnt", "0\n");
    kernel.writeSystemFile("/lib/modules/" + QSysInfo::kernelVersion() + "/modules.dep",
                           "kernel/drivers/usb/storage/usb-storage.ko.xz: kernel/drivers/scsi/scsi_mod.ko.xz\n"
                           "kernel/drivers/scsi/sg_extra.ko.xz:\n");
    const SetupFacts facts = LinuxSetup(kernel).facts();
    QCOMPARE(facts.modules.size(), 3);
    QCOMPARE(facts.modules[0].name, QStringLiteral("uvcvideo"));
    QVERIFY(facts.modules[0].loaded && facts.modules[0].available);
    QCOMPARE(facts.modules[1].name, QStringLiteral("usb-storage"));
    QVERIFY(!facts.modules[1].loaded && facts.modules[1].available);
    QCOMPARE(facts.modules[2].name, QStringLiteral("sg"));  // "sg_extra" is another module
    QVERIFY(!facts.modules[2].loaded && !facts.modules[2].available);
    QCOMPARE(facts.kernelRelease, QSysInfo::kernelVersion());
    QVERIFY(facts.kernelModulesFound);
    QVERIFY(!facts.container);

    // A container sees the host's kernel without its modules.
    FakeKernel container;
    container.writeSystemFile("/run/systemd/container", "docker\n");
    const SetupFacts inside = LinuxSetup(container).facts();
    QVERIFY(inside.container);
    QVERIFY(!inside.kernelModulesFound);
}

void TestLinuxSetup::usbDevicesWithTheirNodes()
{
    FakeKernel kernel;
    FakeKernel::UsbCamera camera;
    camera.power = "auto";
    kernel.plugCamera(0, camera);
    kernel.addScsiDisk(0);  // not on USB: left out
    kernel.plugMassStorage(1, std::make_shared<simbar::BootLoader>(1, simbar::BootStage::Rom, simbar::VersionTriple{1, 0, 0}),
                           "1-3");
    kernel.failOpen("/dev/sg1", EACCES);
    LinuxSetup setup(kernel);
    const SetupFacts facts = setup.facts();
    QVERIFY(kernel.openedNodes().isEmpty());  // opening a node can power its device up
    QCOMPARE(facts.usbDevices.size(), 2);
    const UsbDeviceFacts& bar = facts.usbDevices[0];
    QCOMPARE(bar.port, QStringLiteral("1-2"));
    QCOMPARE(bar.vendorId, 0x343bu);
    QCOMPARE(bar.product, QStringLiteral("VelQuarin Bar"));
    QCOMPARE(bar.power, QStringLiteral("auto"));
    QCOMPARE(bar.nodes.size(), 2);
    QCOMPARE(bar.nodes[0].node, QStringLiteral("/dev/video0"));
    QVERIFY(bar.nodes[0].kind == NodeFacts::Kind::Camera);
    const UsbDeviceFacts& bootLoader = facts.usbDevices[1];
    QCOMPARE(bootLoader.port, QStringLiteral("1-3"));
    QCOMPARE(bootLoader.vendorId, 0x1234u);
    QCOMPARE(bootLoader.productId, 0x5678u);
    QCOMPARE(bootLoader.nodes.size(), 1);
    QCOMPARE(bootLoader.nodes[0].node, QStringLiteral("/dev/sg1"));
    QVERIFY(bootLoader.nodes[0].kind == NodeFacts::Kind::Upgrade);
    QCOMPARE(bootLoader.nodes[0].openError, -1);  // not tried: the check asks when it is a bar's

    QCOMPARE(setup.tryOpen("/dev/video0"), 0);
    QCOMPARE(setup.tryOpen("/dev/sg1"), EACCES);
    QCOMPARE(kernel.openDescriptors(), 0);
}

QTEST_GUILESS_MAIN(TestLinuxSetup)
#include "test_linuxsetup.moc"
