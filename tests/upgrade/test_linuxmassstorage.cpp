// The Linux mass-storage port over a fake kernel: which sg nodes are
// probed, the SG_IO requests, sense data, and vendor commands refused
// without CAP_SYS_RAWIO, with and without the privileged helper.
#include "../device/logcapture.h"
#include "platform/linux/linuxmassstorage.h"
#include "tests/linux/fakekernel.h"
#include "upgrade/scriptrunner.h"
#include "upgrade/scsitransport.h"
#include "upgrade/upgradesleep.h"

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
            sent << QString::number(command.cdb.at(1)) + (command.throughHelper ? "h" : "");
    return sent;
}

}  // namespace

class TestLinuxMassStorage : public QObject {
    Q_OBJECT

private slots:
    void init() { setUpgradeSleepHook([](int) {}); }
    void cleanup() { setUpgradeSleepHook(nullptr); }
    void listsUsbMassStorageNodesInNumberOrder();
    void scriptRunsOverSgIo();
    void failedCommandLogsItsSense();
    void foreignBarGetsOnlyAnInquiry();
    void vendorCommandsWithoutThePermission_data();
    void vendorCommandsWithoutThePermission();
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
    QVERIFY(port.open("/dev/sg0", device) != status::Ok);  // the disk is never opened
    QVERIFY(port.open("/dev/video0", device) != status::Ok);
    QCOMPARE(kernel.openDescriptors(), 0);
    kernel.failOpen("/dev/sg2", EACCES);
    QCOMPARE(port.open("/dev/sg2", device), static_cast<Status>(0x8007000D));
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

void TestLinuxMassStorage::failedCommandLogsItsSense()
{
    FakeKernel kernel;
    auto loader = uBoot(0);
    kernel.plugMassStorage(1, loader);
    LinuxMassStorage port(kernel);
    ScsiTransport transport(port);
    DeviceState state;
    QVERIFY(transport.probeDevice(0, state));
    loader->failNextTransfers(1, status::GeneralFailure);
    LogCapture log;
    QCOMPARE(transport.scsiTransfer(0xE8, 6, 0, 5, reinterpret_cast<std::uint8_t*>(const_cast<char*>("reset"))), -1);
    QVERIFY2(log.contains("sense 70 00 05"), qPrintable(log.lines().join('\n')));
}

void TestLinuxMassStorage::foreignBarGetsOnlyAnInquiry()
{
    FakeKernel kernel;
    kernel.plugMassStorage(1, uBoot(1));  // the other branding's bar
    LinuxMassStorage port(kernel);
    ScsiTransport transport(port);
    DeviceState state;
    QVERIFY(!transport.probeDevice(0, state));
    QCOMPARE(kernel.sgCommands().size(), 1);
    QCOMPARE(kernel.openDescriptors(), 0);
}

void TestLinuxMassStorage::vendorCommandsWithoutThePermission_data()
{
    QTest::addColumn<bool>("helperInstalled");
    QTest::newRow("helper installed") << true;
    QTest::newRow("no helper") << false;
}

void TestLinuxMassStorage::vendorCommandsWithoutThePermission()
{
    QFETCH(bool, helperInstalled);
    FakeKernel kernel;
    auto loader = uBoot(1);
    kernel.plugMassStorage(1, loader);
    kernel.refuseVendorCommands(true);
    kernel.installSgHelper(helperInstalled);
    LinuxMassStorage port(kernel);
    ScsiTransport transport(port);
    DeviceState state;
    QVERIFY(transport.probeDevice(1, state));  // INQUIRY needs no privilege
    QTemporaryDir package;
    QFile script(package.filePath("auto_update.txt"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("setenv a 1\nreset\n");
    script.close();
    LogCapture log;
    ScriptRunner runner(transport, package.path());
    if (helperInstalled) {
        QCOMPARE(runner.runScript("auto_update.txt"), 0);
        // The refused command goes again through the helper, and so does
        // everything after it ("reset" is never answered).
        const QStringList sent = vendorCommands(kernel.sgCommands());
        QCOMPARE(sent.mid(0, 4), (QStringList{"6", "6h", "2h", "6h"}));
        QCOMPARE(sent.filter("h").size(), sent.size() - 1);
        QVERIFY(log.contains("Think ok."));
        QCOMPARE(loader->commands().size(), std::size_t(2));
    } else {
        // Not a "reset" that looks answered: the script fails at once.
        QCOMPARE(runner.runScript("auto_update.txt"), -1);
        QVERIFY(log.contains("CAP_SYS_RAWIO"));
        QVERIFY(transport.accessDenied());
        QVERIFY(loader->commands().empty());
        QVERIFY(kernel.sgCommands().size() <= 6);
    }
}

QTEST_GUILESS_MAIN(TestLinuxMassStorage)
#include "test_linuxmassstorage.moc"
