// The vendor SCSI transport: probing by vendor and boot stage, the CDBs,
// chunking, retry budgets and the status word, over a recording port.
#include "recordingport.h"

#include "tests/logcapture.h"

#include "upgrade/scsitransport.h"

#include <QtTest>

#include <cerrno>

namespace {

// Builds the 10-byte vendor CDB the transport is expected to send: opcode 0xE8, the sub-command in
// byte 1, bytes 2 to 5 zero, and the length big-endian in bytes 6 to 9. For example, a length of
// 4464 (0x1170) gives bytes 6 to 9 of 00 00 11 70.
QByteArray vendorCdb(std::uint8_t sub, std::uint32_t length)
{
    QByteArray cdb(10, '\0');
    cdb[0] = char(0xE8);
    cdb[1] = char(sub);
    cdb[6] = char(length >> 24);
    cdb[7] = char(length >> 16);
    cdb[8] = char(length >> 8);
    cdb[9] = char(length);
    return cdb;
}

}  // namespace

// Each test builds its own ScsiTransport over the shared RecordingPort and reads back what the
// port recorded: the CDBs, the direction of each command, which node it went to, and the opens and
// closes. The pauses the transport asks for are recorded in m_sleeps and are never actually
// waited.
class TestScsiTransport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void probe_data();
    void probe();
    void foreignDevicesGetOnlyAnInquiry();
    void barAmongOtherDisks_data();
    void barAmongOtherDisks();
    void severalBarsAreChosenByPortOnly_data();
    void severalBarsAreChosenByPortOnly();
    void waitsForUdevOnANewNode_data();
    void waitsForUdevOnANewNode();
    void aStopEndsTheWaitForUdev();
    void reprobingClosesTheEarlierDevice();
    void eachCallerKeepsItsOwnDevice();
    void chunks_data();
    void chunks();
    void retryBudgetIsSharedByAllChunks();
    void statusReadsThatFailLeaveTheWordUnset();
    void failedCommandsPauseAndReportNothing();
    void lengthsBeyondTheDataAreaAreRefused();
    void accessDeniedStopsTheRetries();
    void unopenableDevices_data();
    void unopenableDevices();

private:
    // Reset in init, so the devices, counters and failure settings never carry over from one test
    // to the next.
    RecordingPort m_port;
    // One entry per pause the transport requested, in milliseconds and in order; tests compare it
    // against the expected retry delays.
    QVector<int> m_sleeps;
    int m_stopAfterSleeps = 0;  // the pause is stopped after this many (0: never)
    // The transports' pauses: recorded, not waited.
    std::unique_ptr<Pause> m_pause;
};

// Runs before every test function and every data row, so each row starts with an empty port, no
// recorded pauses and a fresh pause.
void TestScsiTransport::init()
{
    m_port = RecordingPort();
    m_sleeps.clear();
    m_stopAfterSleeps = 0;
    // The callback records the delay instead of sleeping. It calls stop once the
    // m_stopAfterSleeps-th pause is recorded; with 0 the size after an append is never 0, so the
    // pause is never stopped.
    m_pause = std::make_unique<Pause>([this](int ms) {
        m_sleeps.append(ms);
        if (m_sleeps.size() == m_stopAfterSleeps)
            m_pause->stop();
    });
    m_pause->begin();
}

void TestScsiTransport::cleanup()
{
    // Destroys the pause, and with it the lambda that captures this, so nothing from one test
    // reaches the next one's transports.
    m_pause.reset();
}

// Which vendor and product pairs each family accepts, and at which stage. The vendor must match
// exactly, including case. The product must equal the stage's name exactly, so a product that only
// begins with "UPD" or "UBOOT" is not accepted. An empty product means ROM.
void TestScsiTransport::probe_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QByteArray>("vendor");
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("state");
    QTest::newRow("GC ROM, family 0") << 0 << QByteArray("GC") << QByteArray() << true << int(DeviceStateRom);
    QTest::newRow("GC ROM, family 1") << 1 << QByteArray("GC") << QByteArray() << true << int(DeviceStateRom);
    QTest::newRow("QX Updater, family 0") << 0 << QByteArray("QX") << QByteArray("UPDATER") << true
                                          << int(DeviceStateUpdater);
    QTest::newRow("QX, family 1") << 1 << QByteArray("QX") << QByteArray("UPDATER") << false
                                  << int(DeviceStateUnrecognised);
    QTest::newRow("OR u-Boot, family 1") << 1 << QByteArray("ORIA") << QByteArray("UBOOT") << true
                                         << int(DeviceStateUBoot);
    QTest::newRow("OR, family 0") << 0 << QByteArray("OR") << QByteArray("UBOOT") << false
                                  << int(DeviceStateUnrecognised);
    QTest::newRow("lower case vendor") << 1 << QByteArray("or") << QByteArray("UBOOT") << false
                                       << int(DeviceStateUnrecognised);
    QTest::newRow("family 2 takes nothing") << 2 << QByteArray("GC") << QByteArray("UBOOT") << false
                                            << int(DeviceStateUnrecognised);
    QTest::newRow("UPx is no stage") << 0 << QByteArray("GC") << QByteArray("UPX") << false
                                     << int(DeviceStateUnrecognised);
    QTest::newRow("a dock's product begins as the Updater's") << 1 << QByteArray("ORICO") << QByteArray("UPD-C Dock")
                                                             << false << int(DeviceStateUnrecognised);
    QTest::newRow("a disk's product begins as u-Boot's") << 0 << QByteArray("QX") << QByteArray("UBOOT DISK")
                                                         << false << int(DeviceStateUnrecognised);
}

void TestScsiTransport::probe()
{
    QFETCH(int, family);
    QFETCH(QByteArray, vendor);
    QFETCH(QByteArray, product);
    QFETCH(bool, found);
    QFETCH(int, state);
    // One openable node whose INQUIRY answer carries the row's vendor and product.
    m_port.devices = {{"/dev/sg3", RecordingPort::inquiry(vendor.constData(), product), true}};
    ScsiTransport transport(m_port);
    transport.setPause(*m_pause);
    // Preset to a stage the row may not expect, so the check below proves the probe writes the
    // state even when it finds nothing.
    DeviceState probed = DeviceStateUBoot;
    QCOMPARE(transport.probeDevice(family, probed), found);
    QCOMPARE(int(probed), state);
    // The node stays open only when it was recognised. A device that is not recognised is closed
    // again.
    QCOMPARE(transport.isOpen(), found);
    // Standard INQUIRY: opcode 0x12 with an allocation length of 0x24, that is 36 bytes, read from
    // the device.
    const QByteArray inquiry("\x12\x00\x00\x00\x24\x00", 6);
    // Recognised or not, the probe sends nothing but that single INQUIRY.
    QCOMPARE(m_port.sent.size(), 1);
    QCOMPARE(m_port.sent.first().cdb, inquiry);
    QVERIFY(m_port.sent.first().dataIn);
}

void TestScsiTransport::foreignDevicesGetOnlyAnInquiry()
{
    // A foreign disk comes first, then a node this user cannot open, then the bar in its u-Boot
    // stage.
    m_port.devices = {{"/dev/sg0", RecordingPort::inquiry("ATA", "DISK"), true},
                      {"/dev/sg1", RecordingPort::inquiry("ORICO", "USB3.0 HDD"), false},  // another user's
                      {"/dev/sg2", RecordingPort::inquiry("GC", "UBOOT"), true}};
    ScsiTransport transport(m_port);
    transport.setPause(*m_pause);
    DeviceState state;
    QVERIFY(transport.probeDevice(0, state));
    QCOMPARE(int(state), int(DeviceStateUBoot));
    // Only the two openable nodes receive an INQUIRY; the unopenable sg1 receives nothing.
    QCOMPARE(m_port.sent.size(), 2);
    QCOMPARE(m_port.sent.at(0).device, QString("/dev/sg0"));
    // The foreign disk is closed after its answer. The bar's node stays open.
    QCOMPARE(m_port.closed, 1);  // the disk again closed
    std::uint8_t word[4];
    // Any command after the probe shows which node the transport kept; the status read must go to
    // sg2.
    transport.readStatus(word, 4);
    QCOMPARE(m_port.sent.last().device, QString("/dev/sg2"));
}

// The family is 1 for every row. The expected state belongs to the device at the bar index, or is
// Unrecognised when that index is -1.
void TestScsiTransport::barAmongOtherDisks_data()
{
    // Each device as "VENDOR/PRODUCT", in scan order; family 1 ("OR").
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<int>("bar");  // the index of the one found, -1: none
    QTest::addColumn<int>("state");
    QTest::newRow("an ORICO disk before the bar") << QStringList{"ORICO/USB3.0 HDD", "ORIA/UBOOT"} << 1
                                                  << int(DeviceStateUBoot);
    QTest::newRow("a dock and a flash disk before the bar")
        << QStringList{"ORICO/UPD-C Dock", "GC/Flash Disk", "ORIA/UPDATER"} << 2 << int(DeviceStateUpdater);
    QTest::newRow("disks before and after the bar")
        << QStringList{"ORICO/UPD-C Dock", "GC/", "ORICO/USB3.0 HDD"} << 1 << int(DeviceStateRom);
    QTest::newRow("a disk after the bar") << QStringList{"ORIA/UBOOT", "ORICO/USB3.0 HDD"} << 0
                                          << int(DeviceStateUBoot);
    QTest::newRow("another maker's UBOOT before the bar") << QStringList{"Linux/UBOOT", "ORIA/UBOOT"} << 1
                                                          << int(DeviceStateUBoot);
    QTest::newRow("disks only") << QStringList{"ORICO/USB3.0 HDD", "ORICO/UPD-C Dock", "GC/Flash Disk"} << -1
                                << int(DeviceStateUnrecognised);
}

// Every device is asked, and only asked, what it is; the bar is found
// wherever it stands, and nothing but INQUIRY goes to another device.
void TestScsiTransport::barAmongOtherDisks()
{
    QFETCH(QStringList, devices);
    QFETCH(int, bar);
    QFETCH(int, state);
    for (int i = 0; i < devices.size(); ++i) {
        // The text before the first slash is the vendor and the rest is the product, so "GC/"
        // yields an empty product, which is read as ROM.
        const QString vendor = devices.at(i).section('/', 0, 0);
        m_port.devices.append({QStringLiteral("/dev/sg%1").arg(i),
                               RecordingPort::inquiry(vendor.toLatin1().constData(), devices.at(i).section('/', 1).toLatin1()),
                               true});
    }
    ScsiTransport transport(m_port);
    transport.setPause(*m_pause);
    DeviceState probed;
    // Found exactly when the row names a bar; the state must match even when nothing is found.
    QCOMPARE(transport.probeDevice(1, probed), bar >= 0);
    QCOMPARE(int(probed), state);
    // The scan asks every device, including those after a match, so there is always one INQUIRY
    // per device and never more.
    QCOMPARE(m_port.sent.size(), devices.size());  // one INQUIRY each
    for (const RecordingPort::Sent& sent : m_port.sent)
        QCOMPARE(sent.cdb.at(0), char(0x12));
    // Every node that was opened is closed again, apart from the bar that was found.
    QCOMPARE(m_port.closed, m_port.opened - (bar >= 0 ? 1 : 0));
    if (bar < 0)
        return;
    // A later command reaches the bar's own node, wherever it stood in the scan.
    QCOMPARE(transport.sendCommandText("saveenv", 7), 0);
    QCOMPARE(m_port.sent.last().device, QStringLiteral("/dev/sg%1").arg(bar));
}

// inquiries is how many devices are asked. Naming a port restricts the probe to the device on that
// port, so a port with no device sends nothing at all.
void TestScsiTransport::severalBarsAreChosenByPortOnly_data()
{
    QTest::addColumn<QString>("barPort");
    QTest::addColumn<QString>("found");  // empty: none
    QTest::addColumn<bool>("several");
    QTest::addColumn<int>("inquiries");
    QTest::newRow("no port: none, and both reported") << QString() << QString() << true << 3;
    QTest::newRow("the second bar's port") << "1-2" << "/dev/sg2" << false << 1;
    QTest::newRow("the first bar's port") << "1-1.4" << "/dev/sg0" << false << 1;
    QTest::newRow("a port without a bar") << "1-3" << QString() << false << 0;
}

// Two bars in their boot loaders at once: the scan order never decides
// which one is upgraded; only the bar's USB port does.
void TestScsiTransport::severalBarsAreChosenByPortOnly()
{
    QFETCH(QString, barPort);
    QFETCH(QString, found);
    QFETCH(bool, several);
    QFETCH(int, inquiries);
    // Two nodes that family 0 accepts, a QX u-Boot on port 1-1.4 and a GC ROM on port 1-2, with a
    // foreign disk on port 2-1 between them.
    m_port.devices = {{"/dev/sg0", RecordingPort::inquiry("QX", "UBOOT"), true, "1-1.4"},
                      {"/dev/sg1", RecordingPort::inquiry("ORICO", "USB3.0 HDD"), true, "2-1"},
                      {"/dev/sg2", RecordingPort::inquiry("GC", QByteArray()), true, "1-2"}};
    ScsiTransport transport(m_port);
    transport.setPause(*m_pause);
    // An empty port puts no restriction on the probe.
    transport.setBarPort(barPort);
    DeviceState state;
    LogCapture log;
    QCOMPARE(transport.probeDevice(0, state), !found.isEmpty());
    QCOMPARE(m_port.sent.size(), inquiries);
    QCOMPARE(transport.severalBootLoaders(), several);
    // Several bars take precedence over not finding one, and a single bar found leaves no failure.
    QCOMPARE(transport.failure().kind, several             ? Failure::Kind::SeveralBars
                                       : found.isEmpty() ? Failure::Kind::NotFound
                                                         : Failure::Kind::None);
    QCOMPARE(transport.isOpen(), !found.isEmpty());
    if (several) {
        // Only the ports of the bars are listed, in scan order and joined by ", ". The foreign
        // disk's port 2-1 is left out.
        QCOMPARE(transport.sightedPorts(), QString("1-1.4, 1-2"));
        // Every node here opens, so this case is not reported as a node that could not be opened.
        QVERIFY(transport.unopenableNode().isEmpty());
        QVERIFY(!transport.probeDevice(0, state));
        // A second probe also refuses while both bars remain, yet the message is logged only once.
        QCOMPARE(log.count("several bars are in their boot loaders"), 1);  // once while they stay
    }
    if (!found.isEmpty()) {
        QCOMPARE(transport.sendCommandText("saveenv", 7), 0);
        QCOMPARE(m_port.sent.last().device, found);
    }
}

// age is in milliseconds; -1 means it is unknown. The wait lasts only while the node is younger
// than 5 s. For example, a node first seen at 4500 ms has 500 ms left, which gives five 100 ms
// pauses. A node first seen at 0 ms that keeps refusing gives 50 pauses.
void TestScsiTransport::waitsForUdevOnANewNode_data()
{
    QTest::addColumn<QByteArray>("vendor");
    QTest::addColumn<qint64>("age");        // of the node at the first open
    QTest::addColumn<int>("deniedOpens");   // before udev gives the access
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("pauses");        // of 100 ms
    QTest::newRow("open at once") << QByteArray("QX") << qint64(0) << 0 << true << 0;
    QTest::newRow("access 300 ms after the node") << QByteArray("QX") << qint64(0) << 3 << true << 3;
    QTest::newRow("access 2 s after the node") << QByteArray("QX") << qint64(20) << 20 << true << 20;
    QTest::newRow("never: 5 s, then denied") << QByteArray("QX") << qint64(0) << 1000 << false << 50;
    QTest::newRow("seen 4.5 s after it appeared") << QByteArray("QX") << qint64(4500) << 1000 << false << 5;
    QTest::newRow("an old node is denied at once") << QByteArray("QX") << qint64(60000) << 1000 << false << 0;
    QTest::newRow("age unknown: denied at once") << QByteArray("QX") << qint64(-1) << 1000 << false << 0;
    QTest::newRow("a new foreign disk is not waited for") << QByteArray("ORICO") << qint64(0) << 1000 << false << 0;
}

// devtmpfs makes the node 0600 and udev gives the user its ACL a moment
// later: a denied open of a bar's new node is tried again for up to 5 s
// before it counts as the missing permission.
void TestScsiTransport::waitsForUdevOnANewNode()
{
    QFETCH(QByteArray, vendor);
    QFETCH(qint64, age);
    QFETCH(int, deniedOpens);
    QFETCH(bool, found);
    QFETCH(int, pauses);
    // The fifth field is how many opens fail before one succeeds, and the sixth is the node's age
    // at the first attempt.
    m_port.devices = {{"/dev/sg1", RecordingPort::inquiry(vendor.constData(), "UBOOT"), true, "1-2", deniedOpens, age}};
    ScsiTransport transport(m_port);
    transport.setPause(*m_pause);
    DeviceState state;
    QCOMPARE(transport.probeDevice(0, state), found);
    // Each retry of the open costs exactly one 100 ms pause; there are no other pauses.
    QCOMPARE(m_sleeps, QVector<int>(pauses, 100));
    const bool bar = vendor == "QX";
    // Only a bar's node that stays unopenable counts as denied access. A foreign vendor is simply
    // not found.
    QCOMPARE(transport.accessDenied(), bar && !found);
    QCOMPARE(transport.unopenableNode(), bar && !found ? QStringLiteral("/dev/sg1") : QString());
    // What the run decides on: a missing permission, or no bar at all.
    QCOMPARE(transport.failure().kind, found ? Failure::Kind::None
                                       : bar ? Failure::Kind::AccessDenied
                                             : Failure::Kind::NotFound);
    // The failing node is named only for the access-denied case.
    QCOMPARE(transport.failure().subject, bar && !found ? QStringLiteral("/dev/sg1") : QString());
}

void TestScsiTransport::aStopEndsTheWaitForUdev()
{
    // This node would keep refusing for the whole 5 s window, which would be 50 pauses.
    m_port.devices = {{"/dev/sg1", RecordingPort::inquiry("QX", "UBOOT"), true, "1-2", 1000, 0}};
    ScsiTransport transport(m_port);
    transport.setPause(*m_pause);
    // The pause stops itself during its second sleep, so the probe must give up right there
    // instead of retrying.
    m_stopAfterSleeps = 2;
    DeviceState state;
    QVERIFY(!transport.probeDevice(0, state));
    QCOMPARE(m_sleeps.size(), 2);
}

// The probes open and close the same node, and every open must be matched by a close by the end.
void TestScsiTransport::reprobingClosesTheEarlierDevice()
{
    m_port.devices = {{"/dev/sg1", RecordingPort::inquiry("QX", "UBOOT"), true}};
    {
        ScsiTransport transport(m_port);
        transport.setPause(*m_pause);
        DeviceState state;
        QVERIFY(transport.probeDevice(0, state));
        // A second successful probe closes the node it already holds before opening it again,
        // hence two opens and one close.
        QVERIFY(transport.probeDevice(0, state));
        QCOMPARE(m_port.opened, 2);
        QCOMPARE(m_port.closed, 1);
        m_port.devices.clear();
        // A probe that finds nothing also closes the device it held.
        QVERIFY(!transport.probeDevice(0, state));
        QCOMPARE(m_port.closed, 2);
        // With no device open, a transfer returns -1.
        QCOMPARE(transport.scsiTransfer(0xE8, 6, 0, 0, nullptr), -1);  // nothing open
    }
    // The destructor leaves no node open; here there was none left to close.
    QCOMPARE(m_port.closed, m_port.opened);
}

void TestScsiTransport::eachCallerKeepsItsOwnDevice()
{
    m_port.devices = {{"/dev/sg1", RecordingPort::inquiry("QX", "UBOOT"), true}};
    // Two transports over one port, as a worker and a watcher would use it.
    ScsiTransport worker(m_port);
    worker.setPause(*m_pause);
    ScsiTransport watcher(m_port);
    watcher.setPause(*m_pause);
    DeviceState state;
    QVERIFY(worker.probeDevice(0, state));
    // The watcher's failed probe closes only its own device, if any; the worker's open device is
    // left alone.
    m_port.devices.clear();  // the watcher finds nothing and closes only its own
    QVERIFY(!watcher.probeDevice(0, state));
    QVERIFY(worker.isOpen());
    QCOMPARE(worker.sendCommandText("reset", 5), 0);
    // Sub-command 6 carries the command text; its length is the count passed in, 5, and the bytes
    // are sent with no terminator.
    QCOMPARE(m_port.sent.last().cdb, vendorCdb(6, 5));
    QCOMPARE(m_port.sent.last().data, QByteArray("reset"));
}

// Every chunk is sent with sub-command 1 except the last, which uses 4. For example, 70000 at
// 32768 gives 32768, 32768 and then 70000 - 65536 = 4464. An empty image sends nothing and still
// succeeds.
void TestScsiTransport::chunks_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<QVector<int>>("lengths");
    QTest::addColumn<QVector<int>>("subCommands");
    QTest::newRow("70,000 at 32,768") << 70000 << 32768 << QVector<int>{32768, 32768, 4464} << QVector<int>{1, 1, 4};
    QTest::newRow("exactly one chunk") << 32768 << 32768 << QVector<int>{32768} << QVector<int>{4};
    QTest::newRow("raw image at 1,024") << 2049 << 1024 << QVector<int>{1024, 1024, 1} << QVector<int>{1, 1, 4};
    QTest::newRow("nothing") << 0 << 32768 << QVector<int>{} << QVector<int>{};
}

void TestScsiTransport::chunks()
{
    QFETCH(int, size);
    QFETCH(int, chunk);
    QFETCH(QVector<int>, lengths);
    QFETCH(QVector<int>, subCommands);
    m_port.devices = {{"/dev/sg1", RecordingPort::inquiry("QX", "UBOOT"), true}};
    ScsiTransport transport(m_port);
    transport.setPause(*m_pause);
    DeviceState state;
    QVERIFY(transport.probeDevice(0, state));
    // Drops the probe's INQUIRY so that only the data chunks are compared.
    m_port.sent.clear();
    QByteArray image(size, '\0');
    // A byte pattern that varies with the position, so a chunk sent from the wrong offset or in
    // the wrong order changes the joined bytes.
    for (int i = 0; i < size; ++i) image[i] = char(i * 7);
    QCOMPARE(transport.sendData(reinterpret_cast<const std::uint8_t*>(image.constData()), size, chunk), 0);
    QCOMPARE(m_port.sent.size(), lengths.size());
    QByteArray joined;
    for (int i = 0; i < lengths.size(); ++i) {
        QCOMPARE(m_port.sent.at(i).cdb, vendorCdb(std::uint8_t(subCommands.at(i)), std::uint32_t(lengths.at(i))));
        // Data chunks are written to the device, never read from it.
        QVERIFY(!m_port.sent.at(i).dataIn);
        joined += m_port.sent.at(i).data;
    }
    QCOMPARE(joined, image);
}

void TestScsiTransport::retryBudgetIsSharedByAllChunks()
{
    m_port.devices = {{"/dev/sg1", RecordingPort::inquiry("QX", "UBOOT"), true}};
    ScsiTransport transport(m_port);
    transport.setPause(*m_pause);
    DeviceState state;
    QVERIFY(transport.probeDevice(0, state));
    const QByteArray image(70000, 'x');
    const auto data = reinterpret_cast<const std::uint8_t*>(image.constData());
    // The next 100 commands fail. Spread over the three chunks, they are all retried within one
    // budget of 100, with one 100 ms pause each.
    m_port.failures = 100;  // the 100 retries are enough
    QCOMPARE(transport.sendData(data, image.size(), 32768), 0);
    QCOMPARE(m_sleeps, QVector<int>(100, 100));

    m_sleeps.clear();
    // One failure more than the budget: the call fails with -1, and there is still a pause after
    // the last failure, making 101.
    m_port.failures = 101;  // the 101st failure ends it
    QCOMPARE(transport.sendData(data, image.size(), 32768), -1);
    QCOMPARE(m_sleeps.size(), 101);
    // The last failure's reason: the device's status, on its node.
    QCOMPARE(transport.failure().kind, Failure::Kind::Refused);
    QCOMPARE(transport.failure().code, int(status::GeneralFailure));
    QVERIFY(!transport.failure().subject.isEmpty());

    // 60 failures of the first chunk and 41 of the second are 101 in all.
    m_sleeps.clear();
    // Restarts the count of vendor commands that failsAt is given.
    m_port.vendorCommands = 0;
    // Commands 0 to 59 fail, 60 succeeds and completes the first chunk, and 61 to 101 fail. The
    // success does not refill the budget, so the 101st failure, during the second chunk, ends the
    // call.
    m_port.failsAt = [](int n) { return n < 60 || (n > 60 && n < 102); };
    QCOMPARE(transport.sendData(data, image.size(), 32768), -1);
    QCOMPARE(m_sleeps.size(), 101);
}

void TestScsiTransport::statusReadsThatFailLeaveTheWordUnset()
{
    m_port.devices = {{"/dev/sg1", RecordingPort::inquiry("QX", "UBOOT"), true}};
    ScsiTransport transport(m_port);
    transport.setPause(*m_pause);
    DeviceState state;
    QVERIFY(transport.probeDevice(0, state));
    // 0x0D is preset so the check below shows the failed reads overwrite the word.
    std::uint8_t word[4] = {0x0D, 0, 0, 0};
    m_port.failures = 10;
    // With every read failing, the call still returns 0, but the word is filled with 0xFF. The ten
    // failures cost ten 100 ms pauses.
    QCOMPARE(transport.readStatus(word, 4), 0);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(word), 4), QByteArray(4, char(0xFF)));
    QCOMPARE(m_sleeps, QVector<int>(10, 100));
    // The status read is sub-command 2 with a length of 4.
    QCOMPARE(m_port.sent.last().cdb, vendorCdb(2, 4));

    m_port.failures = 2;  // the third attempt reads the word
    // Allowing 3 attempts, two failures are followed by a read that succeeds, replacing the 0xFF
    // fill.
    QCOMPARE(transport.readStatus(word, 4, 3), 0);
    QCOMPARE(word[0], std::uint8_t(0x0D));
    // A null buffer is refused with -1.
    QCOMPARE(transport.readStatus(nullptr, 4), -1);
}

void TestScsiTransport::failedCommandsPauseAndReportNothing()
{
    m_port.devices = {{"/dev/sg1", RecordingPort::inquiry("QX", "UBOOT"), true}};
    ScsiTransport transport(m_port);
    transport.setPause(*m_pause);
    DeviceState state;
    QVERIFY(transport.probeDevice(0, state));
    // Two failed commands among the text command and the image header that follows it.
    m_port.failures = 2;
    const std::uint8_t header[24] = {};
    QCOMPARE(transport.sendCommandText("saveenv", 7), 0);
    QCOMPARE(transport.sendImageHeader(header, 24), 0);
    // Failed commands pause 500 ms each, not the 100 ms used for data and status, and neither call
    // reports the failure.
    QCOMPARE(m_sleeps, (QVector<int>{500, 500}));
    // The image header is sub-command 5, sent with its own length of 24.
    QCOMPARE(m_port.sent.last().cdb, vendorCdb(5, 24));
}

void TestScsiTransport::lengthsBeyondTheDataAreaAreRefused()
{
    m_port.devices = {{"/dev/sg1", RecordingPort::inquiry("QX", "UBOOT"), true}};
    ScsiTransport transport(m_port);
    transport.setPause(*m_pause);
    DeviceState state;
    QVERIFY(transport.probeDevice(0, state));
    m_port.sent.clear();
    QByteArray big(65537, 'x');
    auto data = reinterpret_cast<std::uint8_t*>(big.data());
    // 65536 is the largest length a transfer accepts; both 65537 and -1 are refused before
    // anything is sent.
    QCOMPARE(transport.scsiTransfer(0xE8, 6, 0, 65537, data), -1);
    QCOMPARE(transport.scsiTransfer(0xE8, 6, 0, -1, data), -1);
    // A chunk size above that limit makes sendData fail without sending anything either.
    QCOMPARE(transport.sendData(data, 65537, 65537), -1);
    QVERIFY(m_port.sent.isEmpty());
    // The limit itself, 65536, is accepted.
    QCOMPARE(transport.scsiTransfer(0xE8, 6, 0, 65536, data), 0);
}

void TestScsiTransport::accessDeniedStopsTheRetries()
{
    // A port with one node whose device answers INQUIRY as a QX u-Boot and fails every other
    // command with AccessDenied and EPERM.
    class DenyingPort : public MassStoragePort {
    public:
        QStringList deviceNames() override { return {"/dev/sg1"}; }
        Failure open(const QString&, std::unique_ptr<MassStorageDevice>& device) override
        {
            class Device : public MassStorageDevice {
                Failure execute(const ScsiCommand& command, std::uint8_t* data, std::uint32_t) override
                {
                    if (command.cdb[0] != 0x12)
                        return Failure::of(Failure::Kind::AccessDenied, QStringLiteral("SG_IO"), "/dev/sg1", EPERM);
                    // 36 bytes, the allocation length of the transport's INQUIRY.
                    std::memcpy(data, RecordingPort::inquiry("QX", "UBOOT").constData(), 36);
                    return Failure();
                }
            };
            device = std::make_unique<Device>();
            return Failure();
        }
    } port;
    ScsiTransport transport(port);
    transport.setPause(*m_pause);
    DeviceState state;
    QVERIFY(transport.probeDevice(0, state));
    const QByteArray image(70000, 'x');
    // Other failures are retried within the budget of 100. An access-denied failure ends the send
    // at once.
    QCOMPARE(transport.sendData(reinterpret_cast<const std::uint8_t*>(image.constData()), image.size(), 32768), -1);
    QVERIFY(transport.accessDenied());
    QCOMPARE(transport.failure().kind, Failure::Kind::AccessDenied);
    QCOMPARE(transport.failure().subject, QStringLiteral("/dev/sg1"));
    QCOMPARE(transport.failure().code, EPERM);  // the system's errno reaches the log
    // The single pause is the one after the first failure; no retry follows it.
    QCOMPARE(m_sleeps.size(), 1);
}

// state is what unopenableState must report for the row. Unrecognised means the node is neither
// named nor logged.
void TestScsiTransport::unopenableDevices_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QByteArray>("vendor");
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<int>("state");  // Unrecognised: passed over without a word
    QTest::newRow("ROM") << 1 << QByteArray("GC") << QByteArray() << int(DeviceStateRom);
    QTest::newRow("Updater") << 0 << QByteArray("QX") << QByteArray("UPDATER") << int(DeviceStateUpdater);
    QTest::newRow("u-Boot") << 1 << QByteArray("ORIA") << QByteArray("UBOOT") << int(DeviceStateUBoot);
    // QX is a bar's vendor for family 0, not for family 1, so under family 1 this node counts as a
    // foreign device.
    QTest::newRow("the other branding's bar") << 1 << QByteArray("QX") << QByteArray("UBOOT")
                                              << int(DeviceStateUnrecognised);
    // The family's vendor prefix, but a disk: not the bar's boot loader.
    QTest::newRow("disk enclosure") << 1 << QByteArray("ORICO") << QByteArray("USB3.0 Disk")
                                    << int(DeviceStateUnrecognised);
}

// A node this user may not open is not probed, but when the system's record
// of it shows the bar's boot loader the caller learns which node it is, and
// the log says so once per transport.
void TestScsiTransport::unopenableDevices()
{
    QFETCH(int, family);
    QFETCH(QByteArray, vendor);
    QFETCH(QByteArray, product);
    QFETCH(int, state);
    // A single node that this user cannot open; its INQUIRY data serves only as the system's
    // record of it.
    m_port.devices.append({"/dev/sg1", RecordingPort::inquiry(vendor.constData(), product), false});
    ScsiTransport transport(m_port);
    transport.setPause(*m_pause);
    DeviceState probed;
    LogCapture log;
    // Probing twice checks that the log line below appears only once per transport.
    QVERIFY(!transport.probeDevice(family, probed));
    QVERIFY(!transport.probeDevice(family, probed));
    QCOMPARE(int(probed), int(DeviceStateUnrecognised));
    // The unopenable node is never opened, even though its stage is reported.
    QCOMPARE(m_port.opened, 0);
    const bool bar = state != DeviceStateUnrecognised;
    QCOMPARE(transport.unopenableNode(), bar ? QStringLiteral("/dev/sg1") : QString());
    QCOMPARE(int(transport.unopenableState()), state);
    // accessDenied is set only when the unopenable node is a bar that the family accepts.
    QCOMPARE(transport.accessDenied(), bar);
    QCOMPARE(log.count("/dev/sg1 is the bar's boot loader"), bar ? 1 : 0);

    if (bar) {  // once it may be opened, the bar is found as usual
        // Once the node opens, the probe finds the bar and no longer reports an unopenable node.
        m_port.devices.first().opens = true;
        QVERIFY(transport.probeDevice(family, probed));
        QCOMPARE(int(probed), state);
        QVERIFY(transport.unopenableNode().isEmpty());
    }
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestScsiTransport)
#include "test_scsitransport.moc"
