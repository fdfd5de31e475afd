// The Linux mass-storage port over a fake kernel: which sg nodes are
// probed, the SG_IO requests, sense data, and a node this user may not open.
#include "tests/logcapture.h"
#include "platform/linux/linuxmassstorage.h"
#include "tests/linux/fakekernel.h"
#include "upgrade/scriptrunner.h"
#include "upgrade/scsitransport.h"
#include "platform/pause.h"

#include <QTemporaryDir>
#include <QtTest>

#include <scsi/sg.h>

namespace {

std::shared_ptr<simbar::BootLoader> uBoot(int family)
{
    return std::make_shared<simbar::BootLoader>(family, simbar::BootStage::UBoot, simbar::VersionTriple{1, 0, 0});
}

QStringList vendorCommands(const QVector<FakeKernel::SgCommand>& commands)
{
    QStringList sent;
    for (const FakeKernel::SgCommand& command : commands)
        if (static_cast<unsigned char>(command.cdb.at(0)) == 0xE8)
            sent << QString::number(command.cdb.at(1));
    return sent;
}

}  // namespace

class TestLinuxMassStorage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_noWait.begin(); }
    void listsUsbMassStorageNodesInNumberOrder();
    void scriptRunsOverSgIo();
    void failedCommandSaysWhy_data();
    void failedCommandSaysWhy();
    void foreignBarGetsOnlyAnInquiry();
    void unopenableNode_data();
    void unopenableNode();
    void newNodeWaitsForUdevOnItsPort();

private:
    Pause m_noWait{[](int) {}};  // the transports' pauses take no time
};

void TestLinuxMassStorage::listsUsbMassStorageNodesInNumberOrder()
{
    FakeKernel kernel;
    kernel.addScsiDisk(0);
    kernel.plugMassStorage(10, uBoot(1), "1-4");
    kernel.plugMassStorage(2, uBoot(1), "1-3");
    LinuxMassStorage port(kernel);
    QCOMPARE(port.deviceNames(), (QStringList{"/dev/sg2", "/dev/sg10"}));
    std::unique_ptr<MassStorageDevice> device;
    QVERIFY(port.open("/dev/sg0", device).failed());  // the disk is never opened
    QVERIFY(port.open("/dev/video0", device).failed());
    QCOMPARE(kernel.openDescriptors(), 0);
    kernel.failOpen("/dev/sg2", EACCES);
    const Failure denied = port.open("/dev/sg2", device);
    QCOMPARE(denied.kind, Failure::Kind::AccessDenied);
    QCOMPARE(denied.code, EACCES);  // the errno, for the log
    QCOMPARE(denied.subject, QStringLiteral("/dev/sg2"));
    QVERIFY(!device);
}

void TestLinuxMassStorage::scriptRunsOverSgIo()
{
    FakeKernel kernel;
    auto loader = uBoot(1);
    kernel.plugMassStorage(1, loader);
    LinuxMassStorage port(kernel);
    QTemporaryDir package;
    QFile script(package.filePath("auto_update.txt"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("tftp 0x21000000 kernel\nsaveenv\n");
    script.close();
    QFile kernelImage(package.filePath("kernel"));
    QVERIFY(kernelImage.open(QIODevice::WriteOnly));
    kernelImage.write(QByteArray(40000, 'k'));
    kernelImage.close();
    {
        ScsiTransport transport(port);
        transport.setPause(m_noWait);
        DeviceState state;
        QVERIFY(transport.probeDevice(1, state));
        QCOMPARE(int(state), int(DeviceStateUBoot));
        ScriptRunner runner(transport, package.path());
        QCOMPARE(runner.runScript("auto_update.txt"), 0);
    }
    QCOMPARE(kernel.openDescriptors(), 0);
    QCOMPARE(int(loader->images().size()), 1);
    const QVector<FakeKernel::SgCommand>& sent = kernel.sgCommands();
    QCOMPARE(sent.first().cdb, QByteArray("\x12\x00\x00\x00\x24\x00", 6));
    QCOMPARE(sent.first().direction, SG_DXFER_FROM_DEV);
    QCOMPARE(sent.first().length, 36u);
    QCOMPARE(sent.first().timeoutMs, 2000u);
    QCOMPARE(vendorCommands(sent), (QStringList{"5", "1", "4", "2", "6", "2"}));
    QCOMPARE(sent.at(2).cdb, QByteArray("\xE8\x01\x00\x00\x00\x00\x00\x00\x80\x00", 10));
    QCOMPARE(sent.at(2).direction, SG_DXFER_TO_DEV);
    QCOMPARE(sent.at(2).timeoutMs, 120000u);
    QCOMPARE(sent.at(4).direction, SG_DXFER_FROM_DEV);
}

void TestLinuxMassStorage::failedCommandSaysWhy_data()
{
    QTest::addColumn<int>("loaderFails");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("logged");
    QTest::newRow("check condition: its sense") << int(status::GeneralFailure) << int(Failure::Kind::Refused)
                                                << int(status::GeneralFailure) << "sense 70 00 05";
    QTest::newRow("unplugged: ENODEV") << int(status::NotConnected) << int(Failure::Kind::Gone) << ENODEV
                                       << "SG_IO of command e8 02 failed: No such device";
    QTest::newRow("not allowed: EPERM") << int(status::AccessDenied) << int(Failure::Kind::AccessDenied) << EPERM
                                        << "SG_IO of command e8 02 failed: Operation not permitted";
    QTest::newRow("aborted: DID_TIME_OUT") << int(status::TimedOut) << int(Failure::Kind::TimedOut)
                                           << int(status::TimedOut) << "host 3";
}

// What the kernel said of a failed command reaches the log (the sense data
// of a refusal) and the transport's failure: the errno of the ioctl, or what
// the host adapter saw.
void TestLinuxMassStorage::failedCommandSaysWhy()
{
    QFETCH(int, loaderFails);
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(QString, logged);
    FakeKernel kernel;
    auto loader = uBoot(0);
    kernel.plugMassStorage(1, loader);
    LinuxMassStorage port(kernel);
    ScsiTransport transport(port);
    transport.setPause(m_noWait);
    DeviceState state;
    QVERIFY(transport.probeDevice(0, state));
    loader->failNextTransfers(1, loaderFails);
    LogCapture log;
    std::uint8_t word[4] = {};
    QCOMPARE(transport.scsiTransfer(0xE8, 2, 1, 4, word), -1);
    QVERIFY2(log.contains(logged), qPrintable(log.lines().join('\n')));
    QCOMPARE(int(transport.failure().kind), kind);
    QCOMPARE(transport.failure().code, code);
    QCOMPARE(transport.failure().subject, QStringLiteral("/dev/sg1"));
    QCOMPARE(transport.accessDenied(), kind == int(Failure::Kind::AccessDenied));
}

void TestLinuxMassStorage::foreignBarGetsOnlyAnInquiry()
{
    FakeKernel kernel;
    kernel.plugMassStorage(1, uBoot(1));  // the other branding's bar
    LinuxMassStorage port(kernel);
    ScsiTransport transport(port);
    transport.setPause(m_noWait);
    DeviceState state;
    QVERIFY(!transport.probeDevice(0, state));
    QCOMPARE(kernel.sgCommands().size(), 1);
    QCOMPARE(kernel.openDescriptors(), 0);
}

void TestLinuxMassStorage::unopenableNode_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<int>("state");
    QTest::newRow("ROM") << int(simbar::BootStage::Rom) << int(DeviceStateRom);
    QTest::newRow("Updater") << int(simbar::BootStage::Updater) << int(DeviceStateUpdater);
    QTest::newRow("u-Boot") << int(simbar::BootStage::UBoot) << int(DeviceStateUBoot);
}

// A node without the udev rule's access: the bar is told by the
// identification the kernel keeps in sysfs (the ROM's product, NUL on the
// wire, reads back blank there), and the log names the node and its errno.
void TestLinuxMassStorage::unopenableNode()
{
    QFETCH(int, stage);
    QFETCH(int, state);
    FakeKernel kernel;
    kernel.plugMassStorage(1, std::make_shared<simbar::BootLoader>(1, simbar::BootStage(stage), simbar::VersionTriple{1, 0, 0}));
    kernel.failOpen("/dev/sg1", EACCES);
    LinuxMassStorage port(kernel);
    ScsiTransport transport(port);
    transport.setPause(m_noWait);
    DeviceState probed;
    LogCapture log;
    QVERIFY(!transport.probeDevice(1, probed));
    QVERIFY(!transport.probeDevice(1, probed));
    QCOMPARE(transport.unopenableNode(), QStringLiteral("/dev/sg1"));
    QCOMPARE(int(transport.unopenableState()), state);
    QVERIFY(kernel.sgCommands().isEmpty());
    QCOMPARE(log.count("/dev/sg1 cannot be opened for reading and writing: Permission denied (errno 13)"), 1);
    ScsiTransport watcher(port);  // another caller on the same port
    watcher.setPause(m_noWait);
    QVERIFY(!watcher.probeDevice(1, probed));
    QCOMPARE(log.count("errno"), 1);  // the port logs an error once until it changes
}

// The bar's port is the USB device above the node's interface, and a node
// that udev has not yet handed to the user is tried again until it has.
void TestLinuxMassStorage::newNodeWaitsForUdevOnItsPort()
{
    FakeKernel kernel;
    kernel.plugMassStorage(1, uBoot(1), "1-4.2");
    kernel.plugMassStorage(3, uBoot(1), "2-1");
    kernel.setNodeAge("/dev/sg1", 40);
    kernel.denyOpens("/dev/sg1", 3);
    LinuxMassStorage port(kernel);
    QCOMPARE(port.usbPort("/dev/sg1"), QStringLiteral("1-4.2"));
    QCOMPARE(port.usbPort("/dev/sg3"), QStringLiteral("2-1"));
    QCOMPARE(port.nodeAgeMs("/dev/sg1"), qint64(40));
    int pauses = 0;
    Pause counted([&pauses](int) { ++pauses; });
    counted.begin();
    ScsiTransport transport(port);
    transport.setPause(counted);
    transport.setBarPort("1-4.2");
    DeviceState state;
    QVERIFY(transport.probeDevice(1, state));
    QCOMPARE(pauses, 3);
    QCOMPARE(kernel.openedNodes(), (QStringList{"/dev/sg1", "/dev/sg1", "/dev/sg1", "/dev/sg1"}));  // not sg3, on another port
}

QTEST_GUILESS_MAIN(TestLinuxMassStorage)
#include "test_linuxmassstorage.moc"
