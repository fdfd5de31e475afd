// The simulated bar's device model, driven as the USB control requests of
// the extension unit and the camera controls drive it.
#include "platform/sim/bar/simbar.h"

#include <QtTest>

#include <vector>

using simbar::BarEvent;
using simbar::CameraProperty;
using simbar::SimBar;

namespace {

// Builds an 8-byte extension-unit block: code, sequence number, a low and a high byte that carry
// the value, then four zero bytes.
xu::Block block(std::uint8_t code, std::uint8_t seq, std::uint8_t low = 0, std::uint8_t high = 0)
{
    return {code, seq, low, high, 0, 0, 0, 0};
}

// Sends a block on the command selector and returns the bar's status.
Status set(SimBar& bar, const xu::Block& request)
{
    return bar.xuSet(xu::SelectorCommand, request.data(), request.size());
}

// Writes the query code, reads the reply block.
xu::Block query(SimBar& bar, std::uint8_t code)
{
    // The sequence number is fixed at 7, so every reply is expected to echo 7 in its second byte.
    const xu::Block request = block(code, 7);
    // Any failed step returns an all-zero block, so the caller's comparisons fail instead of
    // reading stale bytes.
    if (set(bar, request) != status::Ok) return {};
    xu::Block reply{};
    if (bar.xuGet(xu::SelectorReply, reply.data(), reply.size()) != status::Ok) return {};
    return reply;
}

std::array<std::uint8_t, xu::AudioPacketSize> audioPacket(std::uint32_t offset, std::vector<std::uint8_t> data)
{
    // Layout built here: marker at 0, data length at 1, two zero bytes, the 32-bit offset
    // little-endian at 4 to 7, and the data from byte 8; offset 24 gives 18 00 00 00.
    std::array<std::uint8_t, xu::AudioPacketSize> packet{};
    packet[0] = xu::AudioPacketMarker;
    packet[1] = static_cast<std::uint8_t>(data.size());
    for (int i = 0; i < 4; ++i) packet[4 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
    std::copy(data.begin(), data.end(), packet.begin() + 8);
    return packet;
}

}  // namespace

// Drives SimBar directly with no wrapper. Commands and queries go through xuSet and xuGet, camera
// properties go through propertySet and propertyGet, and events reach a listener each test sets.
class TestSimBar : public QObject {
    Q_OBJECT
private slots:
    void settingReadsBackAsSet_data();
    void settingReadsBackAsSet();
    void maxZoomIsSixteenBitsAndLimitsZoom();
    void versionsAreBigEndianTriples();
    void presetsStoreAndRecallPosition();
    void factoryResetRestoresDefaultsAndRestarts();
    void hdModeRestartsTheBar();
    void upgradeEntryNeedsTheExactCode();
    void malformedRequestsAreRefused_data();
    void malformedRequestsAreRefused();
    void propertiesClampIntoRange_data();
    void propertiesClampIntoRange();
    void faultsFailThenRecover();
    void vanishMidExchange();
    void garbageReplies();
    void audioModuleTakesAnImage();
    void audioModuleReportsGaps();
};

void TestSimBar::settingReadsBackAsSet_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("value");
    QTest::newRow("hdr") << int(xu::CmdHdr) << 1;
    QTest::newRow("anti-flicker 60 Hz") << int(xu::CmdAntiFlicker) << 2;
    QTest::newRow("shut") << int(xu::CmdShut) << 1;
    QTest::newRow("mirror") << int(xu::CmdMirror) << 1;
    QTest::newRow("tracking mode presenter") << int(xu::CmdTrackingMode) << 3;
    QTest::newRow("tracking effect immediate") << int(xu::CmdTrackingEffect) << 0;
    QTest::newRow("tracking speed fast") << int(xu::CmdTrackingSpeed) << 2;
    // The AGC row uses a value of more than one bit, so the whole byte must be kept.
    QTest::newRow("agc") << int(xu::CmdAgc) << 0x5A;
}

void TestSimBar::settingReadsBackAsSet()
{
    QFETCH(int, code);
    QFETCH(int, value);
    SimBar bar;
    // The value goes in byte 2, the low byte of the block.
    QCOMPARE(set(bar, block(code, 1, value)), status::Ok);
    const xu::Block reply = query(bar, code | xu::QueryFlag);
    QCOMPARE(int(reply[0]), code | xu::QueryFlag);
    QCOMPARE(int(reply[1]), 7);  // the query's sequence number is echoed
    QCOMPARE(int(reply[2]), value);
}

void TestSimBar::maxZoomIsSixteenBitsAndLimitsZoom()
{
    SimBar bar;
    QCOMPARE(bar.propertySet(CameraProperty::Zoom, 500, false), status::Ok);
    // The maximum is 16 bits, low byte first: 0x2C + 0x01 × 256 = 300.
    QCOMPARE(set(bar, block(xu::CmdMaxZoom, 1, 0x2C, 0x01)), status::Ok);  // 300
    const xu::Block reply = query(bar, xu::CmdMaxZoom | xu::QueryFlag);
    QCOMPARE(reply[2] | (reply[3] << 8), 300);
    // Lowering the maximum below the current zoom of 500 pulls the zoom down to 300.
    QCOMPARE(bar.propertyValue(CameraProperty::Zoom), 300);
}

void TestSimBar::versionsAreBigEndianTriples()
{
    SimBar bar;
    // Each version part is returned as a 16-bit big-endian pair: 10 as 00 0A, 258 as 01 02, 0 as
    // 00 00.
    bar.setFirmwareVersion({10, 258, 0});
    bar.setAudioVersion({1, 2, 3});
    bar.setState84(0x42);
    QCOMPARE(query(bar, xu::QueryFirmwareVersion), (xu::Block{0x80, 7, 0x00, 0x0A, 0x01, 0x02, 0x00, 0x00}));
    // After the echoed code and sequence 7, the audio version 1, 2, 3 becomes 00 01 00 02 00 03.
    QCOMPARE(query(bar, xu::QueryAudioVersion), (xu::Block{0xB0, 7, 0, 1, 0, 2, 0, 3}));
    QCOMPARE(int(query(bar, xu::QueryState84)[2]), 0x42);
}

void TestSimBar::presetsStoreAndRecallPosition()
{
    SimBar bar;
    bar.propertySet(CameraProperty::Pan, 40, false);
    bar.propertySet(CameraProperty::Tilt, -10, false);
    bar.propertySet(CameraProperty::Zoom, 200, false);
    // The preset number rides in byte 2; preset 2 stores pan, tilt and zoom.
    QCOMPARE(set(bar, block(xu::CmdSavePreset, 1, 2)), status::Ok);
    bar.propertySet(CameraProperty::Pan, -100, false);
    bar.propertySet(CameraProperty::Zoom, 400, false);
    // Recalling preset 2 puts all three back, undoing the later pan and zoom moves.
    QCOMPARE(set(bar, block(xu::CmdLoadPreset, 2, 2)), status::Ok);
    QCOMPARE(bar.propertyValue(CameraProperty::Pan), 40);
    QCOMPARE(bar.propertyValue(CameraProperty::Tilt), -10);
    QCOMPARE(bar.propertyValue(CameraProperty::Zoom), 200);
    // An empty preset leaves the camera where it is.
    QCOMPARE(set(bar, block(xu::CmdLoadPreset, 3, 1)), status::Ok);
    QCOMPARE(bar.propertyValue(CameraProperty::Pan), 40);
}

void TestSimBar::factoryResetRestoresDefaultsAndRestarts()
{
    SimBar bar;
    std::vector<BarEvent> events;
    bar.setEventListener([&](BarEvent event) { events.push_back(event); });
    set(bar, block(xu::CmdMirror, 1, 1));
    set(bar, block(xu::CmdMaxZoom, 2, 0x20, 0x03));
    // Mirror, maximum zoom, brightness and a preset are all changed before the reset; only the
    // first three are checked afterwards.
    bar.propertySet(CameraProperty::Brightness, 10, false);
    set(bar, block(xu::CmdSavePreset, 3, 1));

    QCOMPARE(set(bar, block(xu::CmdRestoreFactoryDefaults, 4)), status::Ok);
    QCOMPARE(events, std::vector<BarEvent>{BarEvent::Restart});
    // The bar detaches itself on restart, and until attach its transfers answer NotConnected.
    QVERIFY(!bar.isAttached());
    QCOMPARE(set(bar, block(xu::CmdMirror, 5, 1)), status::NotConnected);

    bar.attach();
    QCOMPARE(int(bar.settings().mirror), 0);
    QCOMPARE(int(bar.settings().maxZoom), int(simbar::BarSettings{}.maxZoom));
    // 128 is the brightness the reset brings back.
    QCOMPARE(bar.propertyValue(CameraProperty::Brightness), 128);
}

void TestSimBar::hdModeRestartsTheBar()
{
    SimBar bar;
    std::vector<BarEvent> events;
    bar.setEventListener([&](BarEvent event) { events.push_back(event); });
    // Setting HD mode sends one Restart event, as a factory reset does.
    QCOMPARE(set(bar, block(xu::CmdHdMode, 1, 1)), status::Ok);
    QCOMPARE(events, std::vector<BarEvent>{BarEvent::Restart});
    bar.attach();
    QCOMPARE(int(query(bar, xu::CmdHdMode | xu::QueryFlag)[2]), 1);  // kept across the restart
}

void TestSimBar::upgradeEntryNeedsTheExactCode()
{
    SimBar bar;
    std::vector<BarEvent> events;
    bar.setEventListener([&](BarEvent event) { events.push_back(event); });
    xu::Block wrong = xu::UpgradeEntryCode;
    // Flipping one bit of the last byte is enough for the code to be refused, with no event.
    wrong[7] ^= 1;
    QCOMPARE(bar.xuSet(xu::SelectorUpgradeEntry, wrong.data(), wrong.size()), status::InvalidArgument);
    QVERIFY(events.empty());
    // Only the exact 8-byte code enters mass storage and detaches the bar.
    QCOMPARE(bar.xuSet(xu::SelectorUpgradeEntry, xu::UpgradeEntryCode.data(), 8), status::Ok);
    QCOMPARE(events, std::vector<BarEvent>{BarEvent::EnterMassStorage});
    QVERIFY(!bar.isAttached());
}

void TestSimBar::malformedRequestsAreRefused_data()
{
    QTest::addColumn<int>("selector");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("code");
    // Every row keeps byte 2 at 3; for the preset row that asks for preset 3, which is refused.
    QTest::newRow("unknown command") << 1 << 8 << 0x55;
    QTest::newRow("unknown query") << 1 << 8 << 0xC4;
    // Four bytes are too short for a command block, even with a known code.
    QTest::newRow("short command block") << 1 << 4 << int(xu::CmdHdr);
    QTest::newRow("preset 3") << 1 << 8 << int(xu::CmdSavePreset);
    QTest::newRow("unknown selector") << 3 << 8 << int(xu::CmdHdr);
    QTest::newRow("audio packet without 0x30") << 6 << 32 << int(xu::AudioPacketMarker);
}

void TestSimBar::malformedRequestsAreRefused()
{
    QFETCH(int, selector);
    QFETCH(int, length);
    QFETCH(int, code);
    SimBar bar;
    std::array<std::uint8_t, 32> data{};
    data[0] = static_cast<std::uint8_t>(code);
    data[2] = 3;
    // Only refusal is checked, not which status comes back.
    QVERIFY(bar.xuSet(selector, data.data(), length) != status::Ok);
}

void TestSimBar::propertiesClampIntoRange_data()
{
    QTest::addColumn<int>("property");
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("readBack");
    // Each value is clamped into its property's range: pan above 170 reads 170, tilt below -30
    // reads -30, hue below -180 reads -180.
    QTest::newRow("pan above") << int(CameraProperty::Pan) << 500 << 170;
    QTest::newRow("tilt below") << int(CameraProperty::Tilt) << -90 << -30;
    // 257 is off the zoom's step grid and reads back as 250.
    QTest::newRow("zoom off the step grid") << int(CameraProperty::Zoom) << 257 << 250;
    QTest::newRow("sharpness in range") << int(CameraProperty::Sharpness) << 3 << 3;
    QTest::newRow("hue below") << int(CameraProperty::Hue) << -1000 << -180;
}

void TestSimBar::propertiesClampIntoRange()
{
    QFETCH(int, property);
    QFETCH(int, written);
    QFETCH(int, readBack);
    SimBar bar;
    QCOMPARE(bar.propertySet(CameraProperty(property), written, false), status::Ok);
    std::int32_t value = 0;
    // automatic starts true, so the check below shows propertyGet cleared it after a manual write.
    bool automatic = true;
    QCOMPARE(bar.propertyGet(CameraProperty(property), value, automatic), status::Ok);
    QCOMPARE(value, readBack);
    QVERIFY(!automatic);
}

void TestSimBar::faultsFailThenRecover()
{
    SimBar bar;
    // The two failures are counted across all kinds of transfer: the first hits an extension-unit
    // command, the second a property range read.
    bar.failNextTransfers(2, status::GeneralFailure);
    QCOMPARE(set(bar, block(xu::CmdMirror, 1, 1)), status::GeneralFailure);
    simbar::PropertyRange range;
    QCOMPARE(bar.propertyRange(CameraProperty::Pan, range), status::GeneralFailure);
    QCOMPARE(int(bar.settings().mirror), 0);  // a failed transfer changes nothing
    // The third transfer succeeds again.
    QCOMPARE(set(bar, block(xu::CmdMirror, 2, 1)), status::Ok);
    QCOMPARE(int(bar.settings().mirror), 1);
}

void TestSimBar::vanishMidExchange()
{
    SimBar bar;
    std::vector<BarEvent> events;
    bar.setEventListener([&](BarEvent event) { events.push_back(event); });
    // One transfer goes through, then the bar disappears.
    bar.vanishAfterTransfers(1);
    QCOMPARE(set(bar, block(xu::CmdHdr | xu::QueryFlag, 1)), status::Ok);
    xu::Block reply{};
    // The reply read is the second transfer, so it fails with NotConnected and the listener hears
    // Vanish.
    QCOMPARE(bar.xuGet(xu::SelectorReply, reply.data(), reply.size()), status::NotConnected);
    QCOMPARE(events, std::vector<BarEvent>{BarEvent::Vanish});
    QCOMPARE(set(bar, block(xu::CmdHdr, 2)), status::NotConnected);
}

void TestSimBar::garbageReplies()
{
    SimBar bar;
    set(bar, block(xu::CmdHdr | xu::QueryFlag, 9));
    // Only the next reply is garbage; the one after is the genuine reply to the sequence-9 query.
    bar.answerGarbage(1);
    xu::Block reply{};
    QCOMPARE(bar.xuGet(xu::SelectorReply, reply.data(), reply.size()), status::Ok);
    QVERIFY(reply != (xu::Block{0x81, 9, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(bar.xuGet(xu::SelectorReply, reply.data(), reply.size()), status::Ok);
    // The genuine reply carries the query code, sequence 9 and HDR off.
    QCOMPARE(reply, (xu::Block{0x81, 9, 0, 0, 0, 0, 0, 0}));
}

void TestSimBar::audioModuleTakesAnImage()
{
    SimBar bar;
    // The status reads below show what 2 means here: two reads report 1 before 0 follows.
    bar.setAudioUpgradeOutcome(true, 2);
    QCOMPARE(set(bar, block(xu::CmdStartAudioUpgrade, 1)), status::Ok);
    auto first = audioPacket(0, std::vector<std::uint8_t>(24, 0xAB));
    auto second = audioPacket(24, {1, 2, 3});
    // A packet with no data ends the image.
    auto end = audioPacket(0, {});
    QCOMPARE(bar.xuSet(xu::SelectorAudioImage, first.data(), first.size()), status::Ok);
    QCOMPARE(bar.xuSet(xu::SelectorAudioImage, second.data(), second.size()), status::Ok);
    QCOMPARE(bar.xuSet(xu::SelectorAudioImage, end.data(), end.size()), status::Ok);
    // 24 bytes at offset 0 plus 3 at offset 24 make 27 bytes received.
    QCOMPARE(bar.receivedAudioImageSize(), std::size_t(27));

    std::vector<int> statuses;
    for (int i = 0; i < 4; ++i) {
        xu::Block reply{};
        QCOMPARE(bar.xuGet(xu::SelectorAudioStatus, reply.data(), reply.size()), status::Ok);
        statuses.push_back(reply[2]);
    }
    // The first two reads give 1, then 0 from the third on.
    QCOMPARE(statuses, (std::vector<int>{1, 1, 0, 0}));
}

void TestSimBar::audioModuleReportsGaps()
{
    SimBar bar;
    bar.setAudioUpgradeOutcome(true, 0);
    set(bar, block(xu::CmdStartAudioUpgrade, 1));
    // This packet starts at offset 24 though nothing was written at 0, leaving a gap.
    auto skipped = audioPacket(24, {1, 2, 3});
    auto end = audioPacket(0, {});
    bar.xuSet(xu::SelectorAudioImage, skipped.data(), skipped.size());
    bar.xuSet(xu::SelectorAudioImage, end.data(), end.size());
    xu::Block reply{};
    QCOMPARE(bar.xuGet(xu::SelectorAudioStatus, reply.data(), reply.size()), status::Ok);
    // Even with a success outcome set, the gap makes the final status a value above
    // AudioStatusLastWorking.
    QVERIFY(reply[2] > xu::AudioStatusLastWorking);
}

QTEST_GUILESS_MAIN(TestSimBar)
#include "test_simbar.moc"
