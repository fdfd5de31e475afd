// The extension-unit transport and command set over a scripted port, where
// each platform call's outcome can be chosen.
#include "device/uvcextensionunit.h"
#include "fakemediasource.h"
#include "tests/logcapture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The id that InitVideoDevice looks for. linkOf wraps it in a symbolic link, and the tests compare
// that link against the devices they list.
const QString BarId = QStringLiteral("vid_343b&pid_010e&mi_00#6&1a2b3c4d&0&0000");
const QString BarName = QStringLiteral("Velquarin Oria KX10");

// Builds the symbolic link that the scripted port reports for a device with this id. The wanted id
// is compared against these links.
QString linkOf(const QString& id)
{
    return QStringLiteral("\\\\?\\usb#%1#{e5323777-f976-4f5b-9b55-b94699c46e44}\\global").arg(id);
}

// Each int is cut to one byte, so 0x81 becomes the byte 0x81 and 0xFF the byte 0xFF. The result
// can then be compared directly with the bytes the unit sent.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray array;
    for (int v : values) array.append(char(v));
    return array;
}

// A node type other than knownguids::NodeTypeDevSpecific, used to fill node lists so that some
// nodes are not the one the unit searches for.
const Guid OtherNode{0xDFF229E5, 0xF70F, 0x11D0, {0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

}  // namespace

class TestUvcExtensionUnit : public QObject {
    Q_OBJECT

    // One bar on the port, opened.
    struct OpenBar {
        // world is declared before port and unit, so it is built first and outlives both.
        FakeMediaWorld world;
        FakeMediaSourcePort port{world};
        UVCExtensionUnit unit{port};
        OpenBar()
        {
            world.devices.push_back({BarName, linkOf(BarId)});
            // Every test that uses OpenBar starts with the unit open on device 0.
            QVERIFY(unit.InitVideoDevice(BarId, BarName));
        }
    };

private slots:
    void opensTheMatchingDevice_data();
    void opensTheMatchingDevice();
    void openFailuresAreLogged_data();
    void openFailuresAreLogged();
    void nodeSearchFailures_data();
    void nodeSearchFailures();
    void addressesTheLowestExtensionNode();
    void closedUnitTouchesNothing();
    void failedPropertyCallRaisesReInitOnce();
    void queryFailures_data();
    void queryFailures();
    void sequenceNumbersWrapAfter255();
    void setMethodsEncodeTheirArgument_data();
    void setMethodsEncodeTheirArgument();
    void queryMethodsSendTheirCodeAndDecodeTheReply_data();
    void queryMethodsSendTheirCodeAndDecodeTheReply();
    void versionTriples_data();
    void versionTriples();
    void upgradeEntryUsesNoSequenceNumber();
    void trackingMethodsLogTheirLines();
    void audioImageGoesOutInPackets_data();
    void audioImageGoesOutInPackets();
    void audioImageFailures_data();
    void audioImageFailures();
    void audioStatusPolling_data();
    void audioStatusPolling();
};

void TestUvcExtensionUnit::opensTheMatchingDevice_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("wantedId");
    QTest::addColumn<int>("opened");
    // Differs from BarId only in the instance part, so it tells apart devices whose names are the
    // same.
    const QString otherId = QStringLiteral("vid_343b&pid_010e&mi_00#6&99999999&0&0000");
    QTest::newRow("exact") << QStringList{BarName} << QStringList{BarId} << BarId << 0;
    // Names are compared exactly. A change in case or a trailing blank means no device is opened.
    QTest::newRow("name differs by case") << QStringList{BarName.toUpper()} << QStringList{BarId} << BarId << -1;
    QTest::newRow("name with a trailing blank") << QStringList{BarName + ' '} << QStringList{BarId} << BarId << -1;
    QTest::newRow("link of another instance") << QStringList{BarName} << QStringList{otherId} << BarId << -1;
    // The first device has the right name but the wrong link, so the second one (index 1) is
    // opened.
    QTest::newRow("same name, second link matches")
        << QStringList{BarName, BarName} << QStringList{otherId, BarId} << BarId << 1;
    // When two devices match, the lower index is opened.
    QTest::newRow("both match: lower index") << QStringList{BarName, BarName} << QStringList{BarId, BarId} << BarId << 0;
    QTest::newRow("empty id opens nothing") << QStringList{BarName} << QStringList{BarId} << QString() << -1;
}

void TestUvcExtensionUnit::opensTheMatchingDevice()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, ids);
    QFETCH(QString, wantedId);
    QFETCH(int, opened);
    // world.activated records the index of the device that was activated, or -1 if none was.
    FakeMediaWorld world;
    for (int i = 0; i < names.size(); ++i) world.devices.push_back({names[i], linkOf(ids[i])});
    FakeMediaSourcePort port(world);
    UVCExtensionUnit unit(port);
    LogCapture log;
    QCOMPARE(unit.InitVideoDevice(wantedId, BarName), opened >= 0);
    QCOMPARE(world.activated, opened);
    // With an empty id no lines are logged, so the log checks below apply only to the other rows.
    if (wantedId.isEmpty()) return;
    // Device 0's name and link are logged in each remaining row, even when device 1 or no device
    // ends up opened. The listing is logged whether or not a device matches.
    QVERIFY(log.contains(QStringLiteral("uvc camera index: 0  name: ") + names[0]));
    QVERIFY(log.contains(QStringLiteral("uvc path: ") + linkOf(ids[0])));
}

void TestUvcExtensionUnit::openFailuresAreLogged_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("line");
    QTest::newRow("enumeration")
        << 0 << "info: Function: UVCExtensionUnit::GetVideoDevices, Device enumeration failed, Error code: 0x80004005 \n";
    QTest::newRow("activation")
        << 1 << "info: Function: UVCExtensionUnit::InitVideoDevice, Activating video device failed, Error code: 0x80004005 \n";
    QTest::newRow("source reader")
        << 2 << "info: Function: UVCExtensionUnit::InitVideoDevice, Creating video source reader failed, Error code: 0x80004005 \n";
    // An unreadable name or link counts as empty, whatever the call left behind.
    QTest::newRow("friendly name") << 3
                                   << "info: Function: UVCExtensionUnit::GetVideoDeviceFriendlyNames, Get video "
                                      "device friendly name failed, Error code: 0x80004005 \n";
    QTest::newRow("symbolic link")
        << 4 << "info: Function: UVCExtensionUnit::GetVideoDevicePath, Get video device path failed, Error code: 0x80004005 \n";
}

void TestUvcExtensionUnit::openFailuresAreLogged()
{
    QFETCH(int, step);
    QFETCH(QString, line);
    FakeMediaWorld world;
    world.devices.push_back({BarName, linkOf(BarId)});
    // step chooses which platform call fails: 0 the enumeration, 1 the activation, 2 the source
    // reader, 3 the friendly name, 4 the link.
    if (step == 0) world.enumerateStatus = status::Fail;
    if (step == 1) world.devices[0].activateStatus = status::Fail;
    if (step == 2) world.devices[0].readerStatus = status::Fail;
    if (step == 3) world.devices[0].nameStatus = status::Fail;
    if (step == 4) world.devices[0].linkStatus = status::Fail;
    FakeMediaSourcePort port(world);
    UVCExtensionUnit unit(port);
    LogCapture log;
    QVERIFY(!unit.InitVideoDevice(BarId, BarName));
    QCOMPARE(log.count(line), 1);
    // Nothing half-open is left behind.
    QVERIFY(!unit.SetHdr(1));
    QVERIFY(world.calls.empty());
}

void TestUvcExtensionUnit::nodeSearchFailures_data()
{
    QTest::addColumn<int>("topologyStatus");
    QTest::addColumn<int>("nodeCountStatus");
    QTest::addColumn<int>("nodeCount");
    QTest::addColumn<int>("instanceStatus");
    QTest::addColumn<int>("controlStatus");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("operation");
    // Each row makes one stage of the node search fail, and expects the status returned and the
    // operation named in the log line.
    const int noInterface = status::NoInterface;
    // A failure status from the node count is returned to the caller as it is, not replaced by
    // status::Fail.
    const int negativeCount = int(0x8007001F);
    QTest::newRow("no topology interface")
        << noInterface << 0 << 1 << 0 << 0 << noInterface << "IMFMediaSource::QueryInterface(IKsTopologyInfo)";
    QTest::newRow("negative node count returned unchanged")
        << 0 << negativeCount << 1 << 0 << 0 << negativeCount << "FindExtensionNode";
    QTest::newRow("no nodes") << 0 << 0 << 0 << 0 << 0 << int(status::Fail) << "FindExtensionNode";
    // nodeCount -1 means nodes exist but none of them is the extension-node type. Like an empty
    // list, this gives status::Fail.
    QTest::newRow("no extension node") << 0 << 0 << -1 << 0 << 0 << int(status::Fail) << "FindExtensionNode";
    QTest::newRow("node instance")
        << 0 << 0 << 1 << noInterface << 0 << noInterface << "ks_topology_info->CreateNodeInstance(...)";
    QTest::newRow("control interface")
        << 0 << 0 << 1 << 0 << noInterface << noInterface << "ks_topology_info->QueryInterface(...)";
}

void TestUvcExtensionUnit::nodeSearchFailures()
{
    QFETCH(int, topologyStatus);
    QFETCH(int, nodeCountStatus);
    QFETCH(int, nodeCount);
    QFETCH(int, instanceStatus);
    QFETCH(int, controlStatus);
    QFETCH(int, expected);
    QFETCH(QString, operation);
    OpenBar bar;
    bar.world.topologyStatus = topologyStatus;
    bar.world.nodeCountStatus = nodeCountStatus;
    // 0 empties the node list, a negative count fills it with nodes of the other type only, and
    // any other count leaves the world's default nodes.
    if (nodeCount == 0) bar.world.nodes.clear();
    if (nodeCount < 0) bar.world.nodes = {OtherNode, OtherNode};
    bar.world.instanceStatus = instanceStatus;
    bar.world.controlStatus = controlStatus;
    QSignalSpy reInit(&bar.unit, &UVCExtensionUnit::reInitUvc);
    LogCapture log;

    // A zeroed 8-byte block. Its contents do not matter here, since the call fails before any
    // property is sent.
    xu::Block block{};
    std::uint32_t returned = 0;
    QCOMPARE(bar.unit.SetGetExtensionUnit(knownguids::ExtensionUnitPropertySet, 1, 0x10000002, block.data(), 8,
                                          returned),
             Status(expected));
    // No property transfer was made: every failure happens while the node is being looked for.
    QVERIFY(bar.world.calls.empty());
    QCOMPARE(reInit.count(), 0);  // only a failed property call asks for a re-open
    // The status is printed with %.2x of its unsigned value, so int(0x8007001F) appears as
    // "0x8007001f".
    QCOMPARE(log.count(QString::asprintf("info: Function: UVCExtensionUnit::SetGetExtensionUnit, %s failed, "
                                         "Error code: 0x%.2x \n",
                                         qPrintable(operation), unsigned(expected))),
             1);
}

void TestUvcExtensionUnit::addressesTheLowestExtensionNode()
{
    OpenBar bar;
    // Extension nodes sit at positions 2 and 4. The property must address node 2, the first one
    // found.
    bar.world.nodes = {OtherNode, OtherNode, knownguids::NodeTypeDevSpecific, OtherNode,
                       knownguids::NodeTypeDevSpecific};
    LogCapture log;
    QVERIFY(bar.unit.SetHdr(1));
    QCOMPARE(bar.world.calls.size(), std::size_t(1));
    const KsNodeProperty& property = bar.world.calls[0].property;
    QCOMPARE(property.propertySet, knownguids::ExtensionUnitPropertySet);
    // A set goes out on selector 1 with flags 0x10000002, on the extension-unit property set, with
    // the reserved field zero.
    QCOMPARE(property.selector, 1u);
    QCOMPARE(property.flags, 0x10000002u);
    QCOMPARE(property.nodeId, 2u);
    QCOMPARE(property.reserved, 0u);
    // Matched whole with its newline, once: the node is looked up once per call here.
    QCOMPARE(log.count("found one ext uint node\n"), 1);
}

void TestUvcExtensionUnit::closedUnitTouchesNothing()
{
    FakeMediaWorld world;
    FakeMediaSourcePort port(world);
    UVCExtensionUnit unit(port);
    QSignalSpy reInit(&unit, &UVCExtensionUnit::reInitUvc);
    xu::Block block{};
    std::uint32_t returned = 0;
    // A unit that was never opened returns status::NullPointer without touching the port.
    QCOMPARE(unit.SetGetExtensionUnit(knownguids::ExtensionUnitPropertySet, 1, 0x10000002, block.data(), 8, returned),
             status::NullPointer);
    int value = 7;
    QVERIFY(!unit.QueryHdr(value));
    QCOMPARE(value, 7);
    QVERIFY(world.calls.empty());
    // Failing on a closed unit does not raise reInitUvc, since no property call was made.
    QCOMPARE(reInit.count(), 0);
}

void TestUvcExtensionUnit::failedPropertyCallRaisesReInitOnce()
{
    OpenBar bar;
    const Status stalled = Status(0x8007001F);
    // Only the first property call returns this status. The fake's later calls succeed.
    bar.world.results = {stalled};
    QSignalSpy reInit(&bar.unit, &UVCExtensionUnit::reInitUvc);
    LogCapture log;
    // Byte 0 is the command code, byte 1 the sequence number, byte 2 the value, as
    // setMethodsEncodeTheirArgument checks.
    xu::Block block{0x01, 1, 1, 0, 0, 0, 0, 0};
    std::uint32_t returned = 0;
    QCOMPARE(bar.unit.SetGetExtensionUnit(knownguids::ExtensionUnitPropertySet, 1, 0x10000002, block.data(), 8,
                                          returned),
             stalled);
    QCOMPARE(reInit.count(), 1);
    // Two lines are logged, the short re-init notice and the formatted status line, each once.
    QCOMPARE(log.count("Set FAIL REINITUVC"), 1);
    QCOMPARE(log.count("info: Function: UVCExtensionUnit::SetGetExtensionUnit, ks_control->KsProperty(...) failed, "
                       "Error code: 0x8007001f \n"),
             1);
    // The next call goes through again.
    QVERIFY(bar.unit.SetHdr(0));
    // The successful call raises no further re-init: the signal count stays at 1.
    QCOMPARE(reInit.count(), 1);
}

void TestUvcExtensionUnit::queryFailures_data()
{
    QTest::addColumn<int>("failingCall");
    QTest::addColumn<int>("transfers");
    // failingCall 0 makes the write fail, so no read follows (1 transfer). 1 lets the write
    // through and fails the read (2 transfers).
    QTest::newRow("write fails: no read") << 0 << 1;
    QTest::newRow("read fails") << 1 << 2;
}

void TestUvcExtensionUnit::queryFailures()
{
    QFETCH(int, failingCall);
    QFETCH(int, transfers);
    OpenBar bar;
    // failingCall Ok results are queued, then one status::Fail.
    bar.world.results.assign(std::size_t(failingCall), status::Ok);
    bar.world.results.push_back(status::Fail);
    bar.world.replies = {bytes({0x81, 2, 1, 0, 0, 0, 0, 0})};
    QSignalSpy reInit(&bar.unit, &UVCExtensionUnit::reInitUvc);
    int value = -5;
    QVERIFY(!bar.unit.QueryHdr(value));
    // In both rows the out-value is left as it was and reInitUvc is raised once.
    QCOMPARE(value, -5);
    QCOMPARE(int(bar.world.calls.size()), transfers);
    QCOMPARE(reInit.count(), 1);
}

void TestUvcExtensionUnit::sequenceNumbersWrapAfter255()
{
    OpenBar bar;
    // 256 commands: the sequence byte runs 1, 2, ..., 255 and then wraps to 0.
    for (int i = 0; i < 256; ++i) QVERIFY(bar.unit.SendCommand(xu::CmdMirror, 0));
    QCOMPARE(quint8(bar.world.calls[0].sent[1]), quint8(1));
    QCOMPARE(quint8(bar.world.calls[254].sent[1]), quint8(255));
    QCOMPARE(quint8(bar.world.calls[255].sent[1]), quint8(0));

    // A query takes two consecutive numbers; a release starts again at 1.
    bar.world.calls.clear();
    int value = 0;
    QVERIFY(bar.unit.QueryHdr(value));
    QCOMPARE(bar.world.calls[0].sent, bytes({0x81, 1, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(bar.world.calls[1].sent, bytes({0x81, 2, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(bar.world.calls[1].property.selector, 2u);
    // The read goes out on selector 2 with flags 0x10000001, while a write uses selector 1.
    QCOMPARE(bar.world.calls[1].property.flags, 0x10000001u);
    bar.unit.Release();
    QVERIFY(bar.unit.InitVideoDevice(BarId, BarName));
    QVERIFY(bar.unit.SetHdr(1));
    // After Release and a new InitVideoDevice the first command has sequence number 1 again.
    QCOMPARE(quint8(bar.world.calls.back().sent[1]), quint8(1));
}

void TestUvcExtensionUnit::setMethodsEncodeTheirArgument_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("argument");
    QTest::addColumn<QByteArray>("block");  // bytes 0, 2, 3
    // 800 is 0x0320, sent low byte first: 0x20 in byte 2, 0x03 in byte 3.
    QTest::newRow("max zoom 800") << "SetMaxZoom" << 800 << bytes({0x08, 0x20, 0x03});
    // 0x10096 keeps only its low 16 bits, 0x0096: bytes 0x96, 0x00.
    QTest::newRow("max zoom keeps the low 16 bits") << "SetMaxZoom" << 0x10096 << bytes({0x08, 0x96, 0x00});
    // One-byte setters send only the low byte: 0x101 gives 0x01, and byte 3 stays 0.
    QTest::newRow("hdr sends the low byte only") << "SetHdr" << 0x101 << bytes({0x01, 0x01, 0x00});
    QTest::newRow("anti-flicker") << "SetAntiFlicker" << 2 << bytes({0x02, 0x02, 0x00});
    QTest::newRow("shut") << "SetShut" << 1 << bytes({0x07, 0x01, 0x00});
    QTest::newRow("mirror") << "SetMirror" << 1 << bytes({0x09, 0x01, 0x00});
    QTest::newRow("save preset") << "SavePreset" << 2 << bytes({0x0A, 0x02, 0x00});
    QTest::newRow("load preset") << "LoadPreset" << 1 << bytes({0x0B, 0x01, 0x00});
    QTest::newRow("hd mode") << "SetHdMode" << 1 << bytes({0x0D, 0x01, 0x00});
    QTest::newRow("tracking mode") << "SetTrackingMode" << 3 << bytes({0x10, 0x03, 0x00});
    QTest::newRow("tracking effect") << "SetTrackingEffect" << 1 << bytes({0x11, 0x01, 0x00});
    QTest::newRow("tracking speed") << "SetTrackingSpeed" << 2 << bytes({0x12, 0x02, 0x00});
    QTest::newRow("agc") << "SetAgc" << 0xFF << bytes({0x20, 0xFF, 0x00});
    // The argument is ignored in the last two rows: the commands take none and send a zero value.
    QTest::newRow("start audio upgrade") << "StartAudioUpgrade" << 0 << bytes({0x30, 0x00, 0x00});
    QTest::newRow("factory reset") << "RestoreFactoryDefaults" << 0 << bytes({0x7F, 0x00, 0x00});
}

void TestUvcExtensionUnit::setMethodsEncodeTheirArgument()
{
    QFETCH(QString, method);
    QFETCH(int, argument);
    QFETCH(QByteArray, block);
    OpenBar bar;
    // std::function takes the member pointers directly and calls them with the unit as the first
    // argument. The lambdas adapt the two commands that have no argument.
    const QMap<QString, std::function<bool(UVCExtensionUnit&, int)>> methods{
        {"SetMaxZoom", &UVCExtensionUnit::SetMaxZoom},
        {"SetHdr", &UVCExtensionUnit::SetHdr},
        {"SetAntiFlicker", &UVCExtensionUnit::SetAntiFlicker},
        {"SetShut", &UVCExtensionUnit::SetShut},
        {"SetMirror", &UVCExtensionUnit::SetMirror},
        {"SavePreset", &UVCExtensionUnit::SavePreset},
        {"LoadPreset", &UVCExtensionUnit::LoadPreset},
        {"SetHdMode", &UVCExtensionUnit::SetHdMode},
        {"SetTrackingMode", &UVCExtensionUnit::SetTrackingMode},
        {"SetTrackingEffect", &UVCExtensionUnit::SetTrackingEffect},
        {"SetTrackingSpeed", &UVCExtensionUnit::SetTrackingSpeed},
        {"SetAgc", &UVCExtensionUnit::SetAgc},
        {"StartAudioUpgrade", [](UVCExtensionUnit& u, int) { return u.StartAudioUpgrade(); }},
        {"RestoreFactoryDefaults", [](UVCExtensionUnit& u, int) { return u.RestoreFactoryDefaults(); }},
    };
    QVERIFY(methods.value(method)(bar.unit, argument));
    QCOMPARE(bar.world.calls.size(), std::size_t(1));
    const QByteArray sent = bar.world.calls[0].sent;
    // The code, sequence number 1 (the first command since the unit was opened), the two value
    // bytes, then four zeros.
    QCOMPARE(sent, QByteArray(bytes({block[0], 1, block[1], block[2], 0, 0, 0, 0})));
}

void TestUvcExtensionUnit::queryMethodsSendTheirCodeAndDecodeTheReply_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("byte2");
    QTest::addColumn<int>("byte3");
    QTest::addColumn<qint64>("value");
    // Byte 3 is set in every reply: a one-byte query must not read it.
    QTest::newRow("hdr") << "QueryHdr" << 0x81 << 1 << 0xFF << qint64(1);
    // A value of zero is a valid answer, so the query must not treat it as a failure.
    QTest::newRow("hdr off: zero is a value") << "QueryHdr" << 0x81 << 0 << 0xFF << qint64(0);
    QTest::newRow("anti-flicker") << "QueryAntiFlicker" << 0x82 << 2 << 0xFF << qint64(2);
    QTest::newRow("state 0x84") << "QueryState84" << 0x84 << 7 << 0xFF << qint64(7);
    QTest::newRow("shut") << "QueryShut" << 0x87 << 1 << 0xFF << qint64(1);
    QTest::newRow("mirror") << "QueryMirror" << 0x89 << 1 << 0xFF << qint64(1);
    QTest::newRow("hd mode") << "QueryHdMode" << 0x8D << 1 << 0xFF << qint64(1);
    QTest::newRow("tracking mode") << "QueryTrackingMode" << 0x90 << 3 << 0xFF << qint64(3);
    // 0xC8 is read as unsigned and widened to 200.
    QTest::newRow("tracking effect, widened unsigned") << "QueryTrackingEffect" << 0x91 << 0xC8 << 0xFF << qint64(200);
    QTest::newRow("tracking speed") << "QueryTrackingSpeed" << 0x92 << 2 << 0xFF << qint64(2);
    // 0xFE decodes as 254, not as a negative byte.
    QTest::newRow("agc, high bit set") << "QueryAgc" << 0xA0 << 0xFE << 0xFF << qint64(254);
    // Two-byte answers are little-endian: 0x20 + 0x03 * 256 = 800.
    QTest::newRow("max zoom 800, little-endian") << "QueryMaxZoom" << 0x88 << 0x20 << 0x03 << qint64(800);
    QTest::newRow("max zoom, largest") << "QueryMaxZoom" << 0x88 << 0xFF << 0xFF << qint64(65535);
}

void TestUvcExtensionUnit::queryMethodsSendTheirCodeAndDecodeTheReply()
{
    QFETCH(QString, method);
    QFETCH(int, code);
    QFETCH(int, byte2);
    QFETCH(int, byte3);
    QFETCH(qint64, value);
    OpenBar bar;
    // Every byte after the value is 0xFF, so a query that reads more bytes than its value needs
    // would decode a different number.
    bar.world.replies = {bytes({code, 2, byte2, byte3, 0xFF, 0xFF, 0xFF, 0xFF})};

    // Each query as the callers declare it; the out-value widened to 64 bits.
    using Query = std::function<bool(UVCExtensionUnit&, qint64&)>;
    // Adapts each int-valued query to the common signature. v starts at -1 so a query that
    // succeeds without writing shows up.
    const auto asInt = [](bool (UVCExtensionUnit::*query)(int&)) {
        return Query([query](UVCExtensionUnit& u, qint64& out) {
            int v = -1;
            const bool ok = (u.*query)(v);
            out = v;
            return ok;
        });
    };
    const QMap<QString, Query> queries{
        {"QueryHdr", asInt(&UVCExtensionUnit::QueryHdr)},
        {"QueryAntiFlicker", asInt(&UVCExtensionUnit::QueryAntiFlicker)},
        {"QueryState84", asInt(&UVCExtensionUnit::QueryState84)},
        {"QueryShut", asInt(&UVCExtensionUnit::QueryShut)},
        {"QueryMirror", asInt(&UVCExtensionUnit::QueryMirror)},
        {"QueryHdMode", asInt(&UVCExtensionUnit::QueryHdMode)},
        {"QueryTrackingMode", asInt(&UVCExtensionUnit::QueryTrackingMode)},
        {"QueryTrackingSpeed", asInt(&UVCExtensionUnit::QueryTrackingSpeed)},
        {"QueryAgc", asInt(&UVCExtensionUnit::QueryAgc)},
        {"QueryTrackingEffect",
         [](UVCExtensionUnit& u, qint64& out) {
             unsigned v = 0;
             const bool ok = u.QueryTrackingEffect(v);
             out = v;
             return ok;
         }},
        {"QueryMaxZoom",
         [](UVCExtensionUnit& u, qint64& out) {
             unsigned short v = 0;
             const bool ok = u.QueryMaxZoom(v);
             out = v;
             return ok;
         }},
    };
    QVERIFY(queries.contains(method));
    qint64 decoded = -1;
    QVERIFY(queries.value(method)(bar.unit, decoded));
    QCOMPARE(decoded, value);

    // A write of the code on selector 1, then a read of the reply on selector 2.
    QCOMPARE(bar.world.calls.size(), std::size_t(2));
    QCOMPARE(bar.world.calls[0].property.selector, 1u);
    // The write carries the query's code with sequence number 1, and the read the same code with
    // 2. The other bytes are zero in both.
    QCOMPARE(bar.world.calls[0].sent, bytes({code, 1, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(bar.world.calls[1].property.selector, 2u);
    QCOMPARE(bar.world.calls[1].sent, bytes({code, 2, 0, 0, 0, 0, 0, 0}));
}

void TestUvcExtensionUnit::versionTriples_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("version");
    // Three big-endian 16-bit fields from byte 2 on: 0x000A = 10, 0x0102 = 258, 0x0000 = 0, giving
    // "10.258.0".
    QTest::newRow("big-endian fields") << bytes({0x80, 2, 0x00, 0x0A, 0x01, 0x02, 0x00, 0x00}) << "10.258.0";
    QTest::newRow("1.2.3") << bytes({0x80, 2, 0, 1, 0, 2, 0, 3}) << "1.2.3";
    QTest::newRow("largest") << bytes({0x80, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) << "65535.65535.65535";
}

void TestUvcExtensionUnit::versionTriples()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, version);
    OpenBar bar;
    // One reply per query, since each version query reads once.
    bar.world.replies = {reply, reply};
    QString firmware;
    QString audio;
    QVERIFY(bar.unit.QueryFirmwareVersion(firmware));
    QVERIFY(bar.unit.QueryAudioVersion(audio));
    QCOMPARE(firmware, version);
    QCOMPARE(audio, version);
    // Each query takes two transfers, so calls[0] is the firmware write (code 0x80) and calls[2]
    // the audio write (code 0xB0).
    QCOMPARE(quint8(bar.world.calls[0].sent[0]), quint8(0x80));
    QCOMPARE(quint8(bar.world.calls[2].sent[0]), quint8(0xB0));
}

void TestUvcExtensionUnit::upgradeEntryUsesNoSequenceNumber()
{
    OpenBar bar;
    QVERIFY(bar.unit.EnterUpgradeMode());
    // Upgrade entry goes out on selector 4 as one fixed 8-byte block, compared byte for byte.
    QCOMPARE(bar.world.calls[0].property.selector, 4u);
    QCOMPARE(bar.world.calls[0].property.flags, 0x10000002u);
    QCOMPARE(bar.world.calls[0].sent, bytes({0x3C, 0x91, 0xE4, 0x07, 0xB2, 0x5D, 0x18, 0x6A}));
    QVERIFY(bar.unit.SetHdr(1));
    // The next command still gets sequence number 1: the entry block used no sequence number.
    QCOMPARE(quint8(bar.world.calls[1].sent[1]), quint8(1));
}

void TestUvcExtensionUnit::trackingMethodsLogTheirLines()
{
    OpenBar bar;
    LogCapture log;
    unsigned effect = 0;
    int speed = 0;
    bar.unit.SetTrackingEffect(1);
    bar.unit.SetTrackingSpeed(1);
    bar.unit.QueryTrackingEffect(effect);
    bar.unit.QueryTrackingSpeed(speed);
    // Each line is matched exactly as the unit writes it, once per call.
    for (const char* line : {"Auto config Effect", "Auto config Speend", "Auto query Effect", "Auto query Speend"})
        QCOMPARE(log.count(line), 1);
}

namespace {

// An image file whose byte i is i * 7 + 3 (mod 256): every packet differs.
QString writeImage(const QTemporaryDir& dir, int size)
{
    // For example, byte 1 is 10 and byte 37 is 262 mod 256 = 6. Returns an empty path if the file
    // cannot be written in full.
    QByteArray image(size, 0);
    for (int i = 0; i < size; ++i) image[i] = char(i * 7 + 3);
    const QString path = dir.filePath("xmos.dfu");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != size) return QString();
    return path;
}

// What the camera must receive for the image bytes [offset, offset + n).
QByteArray expectedPacket(int offset, int n)
{
    // 32 bytes: 0x31 in byte 0, the data count n in byte 1, the file offset little-endian in bytes
    // 4-7, up to 24 data bytes from byte 8, and zeros elsewhere.
    QByteArray packet(32, 0);
    packet[0] = char(0x31);
    packet[1] = char(n);
    // Offset 24 gives bytes 24, 0, 0, 0.
    for (int i = 0; i < 4; ++i) packet[4 + i] = char(quint32(offset) >> (8 * i));
    for (int i = 0; i < n; ++i) packet[8 + i] = char((offset + i) * 7 + 3);
    return packet;
}

// A camera-open check that says "closed" from its (closedAt + 1)-th question on.
std::function<bool()> closesAfter(int closedAt, int& asked)
{
    // asked counts the questions. With closedAt 2 the answers are open, open, then closed from the
    // third question on. With 0 the first answer is already closed.
    return [closedAt, &asked] { return asked++ < closedAt; };
}

}  // namespace

void TestUvcExtensionUnit::audioImageGoesOutInPackets_data()
{
    // Each data packet carries up to 24 bytes, so the count is size / 24 rounded up: 25 gives 2,
    // and 200000 / 24 = 8333.3 gives 8334.
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("dataPackets");
    QTest::newRow("one byte") << 1 << 1;
    QTest::newRow("one full packet") << 24 << 1;
    QTest::newRow("full packet and one byte") << 25 << 2;
    QTest::newRow("two full packets and one byte") << 49 << 3;
    QTest::newRow("200,000 bytes") << 200000 << 8334;
}

void TestUvcExtensionUnit::audioImageGoesOutInPackets()
{
    QFETCH(int, size);
    QFETCH(int, dataPackets);
    QTemporaryDir dir;
    const QString path = writeImage(dir, size);
    QVERIFY(!path.isEmpty());
    OpenBar bar;
    LogCapture log;
    QVERIFY(!bar.unit.SendAudioImage(path.toUtf8()).failed());
    QCOMPARE(log.count("begin upgrade xmos..."), 1);

    // The data packets plus one end packet.
    QCOMPARE(int(bar.world.calls.size()), dataPackets + 1);
    for (const FakeMediaWorld::Call& call : bar.world.calls) {
        QCOMPARE(call.property.selector, 6u);
        QCOMPARE(call.property.flags, 0x10000002u);
    }
    for (int i = 0; i < dataPackets; ++i) {
        const int offset = i * 24;
        // Only the last packet may be short: for size 25 the second packet has offset 24 and n =
        // 1.
        QCOMPARE(bar.world.calls[std::size_t(i)].sent, expectedPacket(offset, qMin(24, size - offset)));
    }
    // The end packet is 0x31 with a zero count and no data.
    QCOMPARE(bar.world.calls.back().sent, QByteArray(1, char(0x31)) + QByteArray(31, 0));

    // The packets carry no sequence number: the next command block is still the first.
    QVERIFY(bar.unit.SetHdr(1));
    QCOMPARE(quint8(bar.world.calls.back().sent[1]), quint8(1));
}

void TestUvcExtensionUnit::audioImageFailures_data()
{
    QTest::addColumn<int>("size");        // -1: no file
    QTest::addColumn<int>("failingCall"); // -1: every transfer succeeds
    QTest::addColumn<int>("closedAt");    // camera-open questions answered "open"; -1: always open
    QTest::addColumn<int>("transfers");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    const QString failed = "Tran Xmos file Failed!!!";
    const QString closed = "Tran Xmos file Failed--g_bOpenCamera!!!";
    const int badFile = int(Failure::Kind::BadFile);
    const int refused = int(Failure::Kind::Refused);
    const int gone = int(Failure::Kind::Gone);
    // "%1" is replaced with the missing file's path before the log is searched.
    QTest::newRow("no file") << -1 << -1 << -1 << 0 << "Couldn't open file given as argument: '%1'\n" << badFile;
    // An empty file makes no transfer at all, not even the end packet.
    QTest::newRow("empty file sends nothing") << 0 << -1 << -1 << 0 << "Audio image has no usable size" << badFile;
    QTest::newRow("first packet refused") << 49 << 0 << -1 << 1 << failed << refused;
    // Sending stops at the refused packet: the end packet is not sent either.
    QTest::newRow("second packet refused: no end packet") << 49 << 1 << -1 << 2 << failed << refused;
    // 24 bytes make one data packet, so call 1 is the end packet.
    QTest::newRow("end packet refused") << 24 << 1 << -1 << 2 << failed << refused;
    QTest::newRow("camera closed before the first packet") << 49 << -1 << 0 << 0 << closed << gone;
    // Two questions are answered open and two packets go out. The third question finds the camera
    // closed before the third packet.
    QTest::newRow("camera closed after the second packet") << 49 << -1 << 2 << 2 << closed << gone;
}

void TestUvcExtensionUnit::audioImageFailures()
{
    QFETCH(int, size);
    QFETCH(int, failingCall);
    QFETCH(int, closedAt);
    QFETCH(int, transfers);
    QFETCH(QString, line);
    QFETCH(int, kind);
    QTemporaryDir dir;
    // size -1 uses a path in the temporary directory that was never written.
    const QString path = size < 0 ? dir.filePath("missing.dfu") : writeImage(dir, size);
    QVERIFY(!path.isEmpty());
    OpenBar bar;
    if (failingCall >= 0) {
        bar.world.results.assign(std::size_t(failingCall), status::Ok);
        bar.world.results.push_back(status::GeneralFailure);
    }
    int asked = 0;
    // The check is installed only for rows that close the camera. The others keep the unit's own
    // check.
    if (closedAt >= 0) bar.unit.setCameraOpenCheck(closesAfter(closedAt, asked));
    LogCapture log;
    const Failure failure = bar.unit.SendAudioImage(path.toUtf8());
    QCOMPARE(int(failure.kind), kind);
    // Only rows with a refused transfer carry the port's status in the failure code.
    if (failingCall >= 0)
        QCOMPARE(failure.code, int(status::GeneralFailure));  // the port's status, for the log
    QCOMPARE(int(bar.world.calls.size()), transfers);
    QCOMPARE(log.count(line.contains("%1") ? line.arg(path) : line), 1);
    // "begin upgrade xmos..." appears only after a completed transfer, as
    // audioImageGoesOutInPackets shows.
    QVERIFY(!log.contains("begin upgrade xmos..."));
}

void TestUvcExtensionUnit::audioStatusPolling_data()
{
    QTest::addColumn<QList<int>>("statuses");  // reply byte 2 of each answered request
    QTest::addColumn<int>("failedRequests");   // the first requests fail before any answer
    QTest::addColumn<int>("closedAt");         // as in audioImageFailures
    QTest::addColumn<int>("kind");  // Kind::None: the module finished
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("line");
    const QString finished = "Xmos Upgrade finished!!!";
    const QString failed = "Xmos Upgrade failed!!!";
    const QString closed = "Tran Xmos file Failed--g_bOpenCamera!!!";
    const int done = int(Failure::Kind::None);
    const int refused = int(Failure::Kind::Refused);
    const int gone = int(Failure::Kind::Gone);
    // Status 0 ends the wait with success on the first answer, so no pause is made.
    QTest::newRow("finished at once, no wait") << QList<int>{0} << 0 << -1 << done << 1 << finished;
    // 1 and 128 count as still working here, and 0 then finishes: three requests.
    QTest::newRow("working, then finished") << QList<int>{1, 128, 0} << 0 << -1 << done << 3 << finished;
    QTest::newRow("failed at once") << QList<int>{129} << 0 << -1 << refused << 1 << failed;
    QTest::newRow("working, then failed") << QList<int>{5, 255} << 0 << -1 << refused << 2 << failed;
    // Requests stop at 151 even though more "working" answers are queued. The result is TimedOut,
    // logged with the same line as a failure.
    QTest::newRow("still working after 151 requests") << QVector<int>(200, 128).toList() << 0 << -1
                                                       << int(Failure::Kind::TimedOut) << 151 << failed;
    // Two failed requests are retried like "working" answers, and the third gets status 0.
    QTest::newRow("refused requests count as working") << QList<int>{0} << 2 << -1 << done << 3 << finished;
    // With three failed requests in a row the unit gives up and reports the bar as gone.
    QTest::newRow("three unanswered requests: the bar is gone") << QList<int>{0} << 3 << -1 << gone << 3
                                                                << "The camera answers no status request";
    QTest::newRow("camera closed before the first request") << QList<int>{0} << 0 << 0 << gone << 0 << closed;
    // One request is answered "working". The next check finds the camera closed, so no second
    // request is sent.
    QTest::newRow("camera closed during the wait") << QList<int>{1, 0} << 0 << 1 << gone << 1 << closed;
}

void TestUvcExtensionUnit::audioStatusPolling()
{
    QFETCH(QList<int>, statuses);
    QFETCH(int, failedRequests);
    QFETCH(int, closedAt);
    QFETCH(int, kind);
    QFETCH(int, requests);
    QFETCH(QString, line);
    OpenBar bar;
    // The first failedRequests calls return GeneralFailure. The rows show that these calls use up
    // no queued reply.
    bar.world.results.assign(std::size_t(failedRequests), status::GeneralFailure);
    // Answer i is 0xB1, i, the status, 0, i, 0, 0, 9. The index in bytes 1 and 4 makes each answer
    // different.
    for (int i = 0; i < statuses.size(); ++i) bar.world.replies.push_back(bytes({0xB1, i, statuses[i], 0, i, 0, 0, 9}));
    int asked = 0;
    if (closedAt >= 0) bar.unit.setCameraOpenCheck(closesAfter(closedAt, asked));
    QList<int> pauses;
    Pause recorded([&pauses](int milliseconds) { pauses.append(milliseconds); });
    recorded.begin();
    bar.unit.setPause(&recorded);
    LogCapture log;

    QCOMPARE(int(bar.unit.WaitAudioUpgradeResult().kind), kind);
    QCOMPARE(log.count(line), 1);
    QCOMPARE(int(bar.world.calls.size()), requests);
    // One second between two requests, none after the last answer.
    const int expectedPauses = line == "Tran Xmos file Failed--g_bOpenCamera!!!" ? requests : qMax(0, requests - 1);
    QCOMPARE(pauses, QVector<int>(expectedPauses, 1000).toList());
    for (std::size_t i = 0; i < bar.world.calls.size(); ++i) {
        const FakeMediaWorld::Call& call = bar.world.calls[i];
        QCOMPARE(call.property.selector, 7u);
        QCOMPARE(call.property.flags, 0x10000001u);
        QCOMPARE(quint8(call.sent[0]), quint8(0xB1));
    }
    // A later request carries the previous answer behind its code.
    if (failedRequests == 0 && requests > 1)
        QCOMPARE(bar.world.calls[1].sent.mid(1), bytes({0, statuses[0], 0, 0, 0, 0, 9}));
}

QTEST_GUILESS_MAIN(TestUvcExtensionUnit)
#include "test_uvcextensionunit.moc"
