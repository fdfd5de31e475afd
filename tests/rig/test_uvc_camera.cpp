// The rig camera's USB side on the host: control requests reach the simulated
// bar in its own units, errors are reported the way uvcvideo asks for them,
// the descriptors hold together, and its frames are JPEGs FFmpeg decodes to
// the colour that tells the frame.
#include "control_requests.h"
#include "descriptors.h"
#include "frame_payload.h"
#include "uvc_layout.h"
#include "preview/frameconverter.h"
#include "preview/jpegdecoder.h"

#include <QtTest>

#include <cctype>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
}

using rig::ControlAddress;
using rig::ControlRequests;
using Bytes = std::vector<uint8_t>;

// Registering both types lets QTest data columns and QFETCH carry byte vectors and control
// addresses.
Q_DECLARE_METATYPE(Bytes)
Q_DECLARE_METATYPE(rig::ControlAddress)

namespace {

// Each address is interface, entity id and control selector; the request error code control
// belongs to the interface itself, so its entity id is 0.
const ControlAddress kPanTilt{rig::kControlInterface, rig::kCameraTerminalId, rig::kCtPanTiltAbsolute};
const ControlAddress kZoom{rig::kControlInterface, rig::kCameraTerminalId, rig::kCtZoomAbsolute};
const ControlAddress kBrightness{rig::kControlInterface, rig::kProcessingUnitId, rig::kPuBrightness};
const ControlAddress kHue{rig::kControlInterface, rig::kProcessingUnitId, rig::kPuHue};
const ControlAddress kHueAuto{rig::kControlInterface, rig::kProcessingUnitId, rig::kPuHueAuto};
const ControlAddress kErrorCode{rig::kControlInterface, 0, rig::kVcRequestErrorCode};

// Extension unit controls differ only by selector; the tests use 1 to write a command block, 2 to
// read the reply, and 6 for the 32-byte selector.
ControlAddress extensionSelector(uint8_t selector)
{
    return {rig::kControlInterface, rig::kExtensionUnitId, selector};
}

// Writes a, then b, as four little-endian bytes each, going through uint32_t so negatives come out
// in two's complement: 3600 gives 10 0E 00 00, and -1 gives FF FF FF FF.
Bytes le32Pair(int32_t a, int32_t b)
{
    Bytes out;
    for (int32_t v : {a, b})
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(uint8_t(uint32_t(v) >> shift));
    return out;
}

// Keeps the low 16 bits, low byte first: 500 gives F4 01, and -180 gives 4C FF because v >> 8 of a
// negative value is -1.
Bytes le16(int32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8)};
}

// Reads the interface's request error code after a request; 0xFF is the result when that read
// itself fails or does not return exactly one byte.
uint8_t lastError(ControlRequests &requests)
{
    const auto reply = requests.get(rig::kGetCur, kErrorCode);
    return reply && reply->size() == 1 ? (*reply)[0] : 0xFF;
}

// Walks a configuration descriptor and returns the descriptors with `type` and `subtype`.
std::vector<Bytes> descriptorsOf(const Bytes &config, uint8_t type, int subtype = -1)
{
    std::vector<Bytes> found;
    // Steps by each descriptor's own length byte; the walk stops when fewer than two bytes remain
    // or a length is 0, which would otherwise never advance.
    for (size_t at = 0; at + 2 <= config.size() && config[at] > 0; at += config[at]) {
        // A last descriptor whose length runs past the buffer is cut at the end of the
        // configuration rather than read beyond it.
        const Bytes d(config.begin() + at, config.begin() + std::min(config.size(), at + config[at]));
        // A subtype of -1 matches any subtype, and a subtype is only compared when the descriptor
        // has a third byte.
        if (d[1] == type && (subtype < 0 || (d.size() > 2 && d[2] == subtype)))
            found.push_back(d);
    }
    return found;
}

} // namespace

// Each test slot builds its own SimBar and ControlRequests, so no state carries from one test or
// data row to the next.
class TestUvcCamera : public QObject {
    Q_OBJECT

private slots:
    void readsComeFromTheBarInUvcUnits_data();
    void readsComeFromTheBarInUvcUnits();
    void writesReachTheBarInItsOwnUnits_data();
    void writesReachTheBarInItsOwnUnits();
    void hueAutoSwitchesTheBarsAutomaticFlag();
    void extensionUnitCarriesTheCommandProtocol();
    void refusedRequestsStallAndReportTheirError();
    void streamingNegotiationKeepsTheOneFormat();
    void configurationDescriptorHoldsTogether_data();
    void configurationDescriptorHoldsTogether();
    void deviceCarriesTheBrandingOfTheFamily();
    void framePayloadsCarryTheWholeJpeg_data();
    void framePayloadsCarryTheWholeJpeg();
    void framesDecodeToTheirFlatColour_data();
    void framesDecodeToTheirFlatColour();
    void libjpegTurboDecodesTheFrames_data();
    void libjpegTurboDecodesTheFrames();
};

void TestUvcCamera::readsComeFromTheBarInUvcUnits_data()
{
    // Request codes are held as int in the table and narrowed back to uint8_t when the request is
    // made.
    QTest::addColumn<int>("request");
    QTest::addColumn<ControlAddress>("address");
    QTest::addColumn<Bytes>("expected");

    // Pan and tilt travel in arc-seconds, the bar counts degrees.
    QTest::newRow("pan/tilt minimum") << int(rig::kGetMin) << kPanTilt << le32Pair(-170 * 3600, -30 * 3600);
    // Pan spans ±170 degrees and tilt -30 to 90, each multiplied by 3600 to give arc-seconds.
    QTest::newRow("pan/tilt maximum") << int(rig::kGetMax) << kPanTilt << le32Pair(170 * 3600, 90 * 3600);
    QTest::newRow("pan/tilt step") << int(rig::kGetRes) << kPanTilt << le32Pair(3600, 3600);
    // GET_LEN answers with a two-byte little-endian length: 8 is the two 32-bit values of pan and
    // tilt.
    QTest::newRow("pan/tilt length") << int(rig::kGetLen) << kPanTilt << Bytes{8, 0};
    QTest::newRow("zoom maximum, hundredths") << int(rig::kGetMax) << kZoom << le16(500);
    QTest::newRow("zoom step") << int(rig::kGetRes) << kZoom << le16(10);
    QTest::newRow("brightness default") << int(rig::kGetDef) << kBrightness << le16(128);
    // The minimum is a signed 16-bit value, so -180 arrives as 4C FF.
    QTest::newRow("hue minimum, signed") << int(rig::kGetMin) << kHue << le16(-180);
    // GET_INFO is a bitmap: 0x0B sets bits 0, 1 and 3 (get, set, autoupdate), while the extension
    // unit's 0x03 below has only get and set.
    QTest::newRow("colour control info: get, set, autoupdate") << int(rig::kGetInfo) << kHue << Bytes{0x0B};
    QTest::newRow("pan/tilt info: get, set, autoupdate") << int(rig::kGetInfo) << kPanTilt << Bytes{0x0B};
    QTest::newRow("command selector length") << int(rig::kGetLen) << extensionSelector(1) << Bytes{8, 0};
    QTest::newRow("audio image selector length") << int(rig::kGetLen) << extensionSelector(6) << Bytes{32, 0};
    QTest::newRow("extension info: get and set") << int(rig::kGetInfo) << extensionSelector(2) << Bytes{0x03};
}

// A fresh bar means every read sees the bar's starting values and ranges.
void TestUvcCamera::readsComeFromTheBarInUvcUnits()
{
    QFETCH(int, request);
    QFETCH(ControlAddress, address);
    QFETCH(Bytes, expected);
    simbar::SimBar bar;
    ControlRequests requests(bar);
    const auto reply = requests.get(uint8_t(request), address);
    QVERIFY(reply);
    QCOMPARE(*reply, expected);
}

void TestUvcCamera::writesReachTheBarInItsOwnUnits_data()
{
    QTest::addColumn<ControlAddress>("address");
    QTest::addColumn<Bytes>("written");
    QTest::addColumn<int>("property");
    QTest::addColumn<int>("stored");
    QTest::addColumn<Bytes>("readBack");

    const int pan = int(simbar::CameraProperty::Pan);
    const int tilt = int(simbar::CameraProperty::Tilt);
    // 36000 arc-seconds is exactly 10 degrees, so the bar stores 10 and reads back the same bytes.
    QTest::newRow("pan 10 degrees") << kPanTilt << le32Pair(36000, 0) << pan << 10 << le32Pair(36000, 0);
    // -5401 arc-seconds is about -1.5003 degrees, which rounds to -2; the read back is -7200, so
    // GET_CUR reflects the bar's stored degrees, not the bytes written.
    QTest::newRow("pan rounds to the nearest degree")
        << kPanTilt << le32Pair(-5401, 0) << pan << -2 << le32Pair(-7200, 0);
    // 1799 arc-seconds is just under the 1800 of half a degree, so it rounds to 0.
    QTest::newRow("tilt below half a degree is 0") << kPanTilt << le32Pair(0, 1799) << tilt << 0 << le32Pair(0, 0);
    // -90 degrees lies below the bar's tilt minimum of -30, so the bar keeps -30 and the read back
    // is -30 * 3600.
    QTest::newRow("tilt clamped by the bar") << kPanTilt << le32Pair(0, -90 * 3600) << tilt << -30
                                             << le32Pair(0, -30 * 3600);
    // 9990 is above the zoom maximum of 500 reported by GET_MAX, so the bar holds 500.
    QTest::newRow("zoom clamped by the bar") << kZoom << le16(9990) << int(simbar::CameraProperty::Zoom) << 500
                                             << le16(500);
    QTest::newRow("hue negative") << kHue << le16(-45) << int(simbar::CameraProperty::Hue) << -45 << le16(-45);
    QTest::newRow("brightness") << kBrightness << le16(200) << int(simbar::CameraProperty::Brightness) << 200
                                << le16(200);
}

// The write is checked twice: once in the bar's own units through propertyValue, and once
// converted back by GET_CUR.
void TestUvcCamera::writesReachTheBarInItsOwnUnits()
{
    QFETCH(ControlAddress, address);
    QFETCH(Bytes, written);
    QFETCH(int, property);
    QFETCH(int, stored);
    QFETCH(Bytes, readBack);
    simbar::SimBar bar;
    ControlRequests requests(bar);
    QVERIFY(requests.set(rig::kSetCur, address, written));
    QCOMPARE(bar.propertyValue(simbar::CameraProperty(property)), stored);
    const auto reply = requests.get(rig::kGetCur, address);
    QVERIFY(reply);
    QCOMPARE(*reply, readBack);
}

void TestUvcCamera::hueAutoSwitchesTheBarsAutomaticFlag()
{
    simbar::SimBar bar;
    ControlRequests requests(bar);
    // The hue value is set first, so the test can see that turning on auto mode leaves it
    // unchanged.
    QVERIFY(requests.set(rig::kSetCur, kHue, le16(40)));
    QVERIFY(requests.set(rig::kSetCur, kHueAuto, {1}));
    int32_t value = 0;
    bool automatic = false;
    QCOMPARE(bar.propertyGet(simbar::CameraProperty::Hue, value, automatic), status::Ok);
    QVERIFY(automatic);
    QCOMPARE(value, 40);  // switching the mode keeps the value
    QCOMPARE(requests.get(rig::kGetCur, kHueAuto), std::optional<Bytes>(Bytes{1}));

    // Only 0 and 1 are accepted for the auto flag; 2 is refused and the error code reads out of
    // range.
    QVERIFY(!requests.set(rig::kSetCur, kHueAuto, {2}));
    QCOMPARE(lastError(requests), rig::kErrorOutOfRange);
    QVERIFY(requests.set(rig::kSetCur, kHueAuto, {0}));
    QCOMPARE(requests.get(rig::kGetCur, kHueAuto), std::optional<Bytes>(Bytes{0}));
}

void TestUvcCamera::extensionUnitCarriesTheCommandProtocol()
{
    simbar::SimBar bar;
    // The firmware version must be set before the command, because the reply carries it: 1, 2 and
    // 3 appear in the last six bytes as 0,1 0,2 0,3.
    bar.setFirmwareVersion({1, 2, 3});
    ControlRequests requests(bar);
    // The command goes in as an eight-byte block on selector 1, and its answer is read from
    // selector 2.
    QVERIFY(requests.set(rig::kSetCur, extensionSelector(1), {0x80, 7, 0, 0, 0, 0, 0, 0}));
    const auto reply = requests.get(rig::kGetCur, extensionSelector(2));
    QVERIFY(reply);
    QCOMPARE(*reply, (Bytes{0x80, 7, 0, 1, 0, 2, 0, 3}));

    // A second command block; the test expects the bar's mirror setting to be 1 afterwards.
    QVERIFY(requests.set(rig::kSetCur, extensionSelector(1), {0x09, 8, 1, 0, 0, 0, 0, 0}));
    QCOMPARE(bar.settings().mirror, uint8_t(1));
}

void TestUvcCamera::refusedRequestsStallAndReportTheirError()
{
    simbar::SimBar bar;
    ControlRequests requests(bar);

    // The processing unit does not answer this selector, so the request fails as an invalid
    // control.
    QVERIFY(!requests.get(rig::kGetCur, {rig::kControlInterface, rig::kProcessingUnitId, 0x0A}));
    QCOMPARE(lastError(requests), rig::kErrorInvalidControl);
    // An unknown request code is reported as an invalid request, not as an invalid control.
    QVERIFY(!requests.get(0x88, kZoom));
    QCOMPARE(lastError(requests), rig::kErrorInvalidRequest);
    // Selector 1 takes eight bytes, so a three-byte block is refused.
    QVERIFY(!requests.set(rig::kSetCur, extensionSelector(1), {0x80, 1, 0}));  // short block
    QCOMPARE(lastError(requests), rig::kErrorInvalidControl);
    // A request that succeeds resets the error code to none, so each error seen is from the latest
    // request.
    QVERIFY(requests.get(rig::kGetCur, kZoom));
    QCOMPARE(lastError(requests), rig::kErrorNone);

    // A bar that left the bus answers nothing.
    bar.detach();
    // Once detached, reads report wrong state; sets and extension reads fail as well.
    QVERIFY(!requests.get(rig::kGetCur, kBrightness));
    QCOMPARE(lastError(requests), rig::kErrorWrongState);
    QVERIFY(!requests.set(rig::kSetCur, kBrightness, le16(5)));
    QVERIFY(!requests.get(rig::kGetCur, extensionSelector(2)));
}

void TestUvcCamera::streamingNegotiationKeepsTheOneFormat()
{
    simbar::SimBar bar;
    ControlRequests requests(bar);
    // Streaming negotiation goes through the probe control on the streaming interface, whose
    // entity id is 0.
    const ControlAddress probe{rig::kStreamingInterface, 0, rig::kVsProbe};
    // The host writes the 26-byte probe of UVC 1.0; the answer is checked at the 34-byte size of
    // UVC 1.1.
    Bytes asked(26, 0);
    // Bytes 2 and 3 are the format and frame indexes.
    asked[2] = 2;  // a format the camera does not have
    asked[3] = 9;
    QVERIFY(requests.set(rig::kSetCur, probe, asked));
    const auto answer = requests.get(rig::kGetCur, probe);
    QVERIFY(answer);
    QCOMPARE(answer->size(), size_t(34));
    // Whatever was asked for, the answer falls back to format 1, frame 1.
    QCOMPARE((*answer)[2], uint8_t(1));
    QCOMPARE((*answer)[3], uint8_t(1));
    // dwMaxVideoFrameSize sits at bytes 18 to 21, little-endian; the top byte is widened to
    // uint32_t first so that shifting it by 24 cannot overflow int.
    const uint32_t maxFrame = (*answer)[18] | (*answer)[19] << 8 | (*answer)[20] << 16 | uint32_t((*answer)[21]) << 24;
    QCOMPARE(maxFrame, rig::kMaxFrameSize);
}

void TestUvcCamera::configurationDescriptorHoldsTogether_data()
{
    QTest::addColumn<bool>("highSpeed");
    QTest::addColumn<int>("packetSize");
    // The expected wMaxPacketSize of the streaming endpoint: 64 at full speed, 512 at high speed.
    QTest::newRow("full speed") << false << 64;
    QTest::newRow("high speed") << true << 512;
}

void TestUvcCamera::configurationDescriptorHoldsTogether()
{
    QFETCH(bool, highSpeed);
    QFETCH(int, packetSize);
    const Bytes config = rig::configurationDescriptor(highSpeed);
    // wTotalLength in bytes 2 and 3 must equal the size of the whole buffer.
    QCOMPARE(size_t(config[2] | config[3] << 8), config.size());

    // Every descriptor's length leads exactly to the end.
    size_t at = 0;
    // A length of 0 stops the walk early, and the comparison below then fails.
    while (at < config.size() && config[at] > 0)
        at += config[at];
    QCOMPARE(at, config.size());

    // 0x24 is a class-specific interface descriptor and subtype 0x01 a header; the control
    // interface's header comes first, so header[0] is that one.
    const auto header = descriptorsOf(config, 0x24, 0x01);
    QVERIFY(!header.empty());
    // Finds where the control header starts by searching for its bytes.
    const auto vcHeaderAt = size_t(std::search(config.begin(), config.end(), header[0].begin(), header[0].end()) -
                                   config.begin());
    // The control header's wTotalLength, at bytes 5 and 6, covers every class-specific control
    // descriptor from the header on.
    const size_t vcTotal = header[0][5] | header[0][6] << 8;
    const auto vsInterface = descriptorsOf(config, 0x04);
    // Two interface descriptors are expected: control and streaming.
    QCOMPARE(vsInterface.size(), size_t(2));
    QVERIFY(vcHeaderAt + vcTotal < config.size());
    // Byte 1 after the end of the control block is the next descriptor's type, which must be an
    // interface.
    QCOMPARE(config[vcHeaderAt + vcTotal + 1], uint8_t(0x04));  // the streaming interface follows

    // Both descriptor kinds share subtype 0x06, so the extension unit is picked out by its 26-byte
    // length.
    const auto units = descriptorsOf(config, 0x24, 0x06);  // extension unit (VC) and MJPEG format (VS)
    const auto xu = std::find_if(units.begin(), units.end(), [](const Bytes &d) { return d.size() == 26; });
    QVERIFY(xu != units.end());
    // The unit's GUID fills bytes 4 to 19.
    QVERIFY(std::equal(std::begin(rig::kExtensionUnitGuid), std::end(rig::kExtensionUnitGuid), xu->begin() + 4));
    QCOMPARE((*xu)[20], uint8_t(5));     // bNumControls
    // In bmControls bit n stands for selector n+1; 0x6B sets bits 0, 1, 3, 5 and 6.
    QCOMPARE((*xu)[24], uint8_t(0x6B));  // selectors 1, 2, 4, 6, 7

    const auto camera = descriptorsOf(config, 0x24, 0x02);
    QCOMPARE(camera.size(), size_t(1));
    // Byte 16 holds bits 8 to 15 of bmControls; 0x0A sets bits 9 and 11.
    QCOMPARE(camera[0][16], uint8_t(0x0A));  // zoom absolute, pan/tilt absolute
    const auto processing = descriptorsOf(config, 0x24, 0x05);
    QCOMPARE(processing.size(), size_t(1));
    QCOMPARE(processing[0][8], uint8_t(0x1F));  // brightness, contrast, hue, saturation, sharpness
    QCOMPARE(processing[0][9], uint8_t(0x08));  // hue auto

    // There is exactly one endpoint; bEndpointAddress is at byte 2 and wMaxPacketSize at bytes 4
    // and 5.
    const auto endpoint = descriptorsOf(config, 0x05);
    QCOMPARE(endpoint.size(), size_t(1));
    QCOMPARE(endpoint[0][2], rig::kStreamingEndpointAddress);
    QCOMPARE(endpoint[0][4] | endpoint[0][5] << 8, packetSize);
}

void TestUvcCamera::deviceCarriesTheBrandingOfTheFamily()
{
    // Family 2 has no branding, so none is returned.
    QVERIFY(!rig::brandingOfFamily(2));
    const auto kx10 = rig::brandingOfFamily(1);
    QVERIFY(kx10);
    const Bytes device = rig::deviceDescriptor(*kx10);
    QCOMPARE(device.size(), size_t(18));
    // idVendor sits at bytes 8 and 9, and idProduct at bytes 10 and 11.
    QCOMPARE(device[8] | device[9] << 8, 0x343B);
    QCOMPARE(device[10] | device[11] << 8, 0x010E);
    // iProduct is byte 15; a string descriptor has a two-byte header followed by UTF-16 text,
    // hence the +2 and the halved count.
    const auto product = rig::stringDescriptor(*kx10, device[15]);
    QVERIFY(product);
    QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(product->data() + 2), (product->size() - 2) / 2),
             QStringLiteral("Oria KX10"));
    // No string exists at index 9.
    QVERIFY(!rig::stringDescriptor(*kx10, 9));
    // One bar has a serial number, the other none (iSerialNumber 0).
    QVERIFY(device[16] != 0);
    // iSerialNumber is byte 16, and its string must match the branding's serial.
    const auto serial = rig::stringDescriptor(*kx10, device[16]);
    QVERIFY(serial);
    QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(serial->data() + 2), (serial->size() - 2) / 2),
             QString::fromStdString(kx10->serial));

    const auto kv05 = rig::brandingOfFamily(0);
    QVERIFY(kv05);
    QCOMPARE(rig::deviceDescriptor(*kv05)[8], uint8_t(0x6B));
    // This family reports iSerialNumber 0, and no string is found at index 3.
    QCOMPARE(rig::deviceDescriptor(*kv05)[16], uint8_t(0));
    QVERIFY(!rig::stringDescriptor(*kv05, 3));
}

void TestUvcCamera::framePayloadsCarryTheWholeJpeg_data()
{
    // Frame numbers are 64-bit, so the table uses qulonglong.
    QTest::addColumn<qulonglong>("number");
    QTest::newRow("first frame") << qulonglong(0);
    QTest::newRow("odd frame") << qulonglong(1);
    QTest::newRow("longer comment") << qulonglong(10);
    // 4294967301 is 2^32 + 5: an odd number past 32 bits, which checks the frame id bit and the
    // number written into the comment.
    QTest::newRow("large number") << qulonglong(4294967301ull);
}

void TestUvcCamera::framePayloadsCarryTheWholeJpeg()
{
    QFETCH(qulonglong, number);
    const auto payloads = rig::framePayloads(number);
    // A frame must span more than one payload.
    QVERIFY(payloads.size() > 1);
    Bytes joined;
    for (size_t i = 0; i < payloads.size(); ++i) {
        const Bytes &p = payloads[i];
        QVERIFY(p.size() <= rig::kMaxPayloadSize);
        QCOMPARE(p.size() % 2, size_t(1));  // so never a whole number of packets: a short one ends it
        // Each payload starts with a two-byte header, and byte 0 gives its length.
        QCOMPARE(p[0], uint8_t(2));
        const bool last = i + 1 == payloads.size();
        // In byte 1, bit 7 marks the end of the header and bit 1 the end of the frame.
        QCOMPARE(p[1] & 0x82, last ? 0x82 : 0x80);  // end of header; end of frame only on the last
        QCOMPARE(p[1] & 0x01, int(number & 1));     // the frame id toggles from frame to frame
        // Strips the two header bytes so the bodies join into one JPEG.
        joined.insert(joined.end(), p.begin() + 2, p.end());
    }
    QCOMPARE(joined, rig::frameJpeg(number));
    // The joined data must start with SOI (FF D8) and end with EOI (FF D9).
    QCOMPARE(joined[0], uint8_t(0xFF));
    QCOMPARE(joined[1], uint8_t(0xD8));
    QCOMPARE(joined[joined.size() - 2], uint8_t(0xFF));
    QCOMPARE(joined[joined.size() - 1], uint8_t(0xD9));
    // A QByteArray view of the bytes allows a plain substring search for the comment.
    const QByteArray text(reinterpret_cast<const char *>(joined.data()), int(joined.size()));
    const QByteArray comment = QByteArray(rig::kFrameCommentPrefix) + QByteArray::number(number);
    const int at = text.indexOf(comment);
    // The comment cannot be at offset 0, because SOI is there.
    QVERIFY(at > 0);
    // Without this check, frame 10 would also pass if the JPEG held a longer number such as 100.
    QVERIFY(!std::isdigit(text.at(at + comment.size())));  // the whole number, not a prefix of it
}

// The first sample of a decoded 4:2:0 frame that is not `colour`, or an
// empty string.
static QString firstWrongSample(const AVFrame &frame, const rig::YCbCr &colour)
{
    // One expected value per plane: Y, Cb, Cr.
    const uint8_t expected[3] = {colour.y, colour.cb, colour.cr};
    for (int plane = 0; plane < 3; ++plane) {
        // In 4:2:0 both chroma planes are halved in width and height, so 1920x1080 gives 960x540
        // Cb and Cr samples.
        const int shift = plane ? 1 : 0;
        for (int y = 0; y < frame.height >> shift; ++y) {
            // Rows are addressed by linesize, which can exceed the width, and only width samples
            // of each row are compared.
            const uint8_t *row = frame.data[plane] + y * frame.linesize[plane];
            const auto wrong = std::find_if(row, row + (frame.width >> shift),
                                            [&](uint8_t v) { return v != expected[plane]; });
            if (wrong != row + (frame.width >> shift))
                return QStringLiteral("plane %1 row %2 column %3: %4 instead of %5")
                    .arg(plane).arg(y).arg(wrong - row).arg(*wrong).arg(expected[plane]);
        }
    }
    // An empty string means every sample matched.
    return QString();
}

void TestUvcCamera::framesDecodeToTheirFlatColour_data()
{
    QTest::addColumn<qulonglong>("number");
    QTest::addColumn<int>("lowres");  // the preview decodes at 1/2, 1/4... for a small label
    QTest::newRow("darkest") << qulonglong(0) << 0;
    QTest::newRow("middle") << qulonglong(7) << 0;
    QTest::newRow("brightest") << qulonglong(15) << 0;
    QTest::newRow("colours repeat") << qulonglong(16) << 0;
    QTest::newRow("large number") << qulonglong(123456789) << 0;
    QTest::newRow("half size") << qulonglong(3) << 1;
    QTest::newRow("quarter size") << qulonglong(12) << 2;
}

// FFmpeg's own decoder, as the preview uses it, and the preview's conversion
// to the label's RGB: every sample is the frame's colour.
void TestUvcCamera::framesDecodeToTheirFlatColour()
{
    QFETCH(qulonglong, number);
    QFETCH(int, lowres);
    // Not const, because packet->data takes a non-const pointer into this buffer, which must stay
    // alive until the packet has been sent.
    Bytes jpeg = rig::frameJpeg(number);
    const rig::YCbCr colour = rig::frameColour(number);

    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    QVERIFY(codec);
    // The FFmpeg free functions take a pointer to the pointer, so the lambdas adapt them to
    // unique_ptr's deleter.
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext *)> context(
        avcodec_alloc_context3(codec), [](AVCodecContext *c) { avcodec_free_context(&c); });
    context->err_recognition = AV_EF_EXPLODE;  // any damage in the scan fails
    // lowres must be set before avcodec_open2; each step halves the decoded width and height.
    context->lowres = lowres;
    QCOMPARE(avcodec_open2(context.get(), codec, nullptr), 0);
    std::unique_ptr<AVPacket, void (*)(AVPacket *)> packet(av_packet_alloc(), [](AVPacket *p) { av_packet_free(&p); });
    std::unique_ptr<AVFrame, void (*)(AVFrame *)> frame(av_frame_alloc(), [](AVFrame *f) { av_frame_free(&f); });
    packet->data = jpeg.data();
    packet->size = int(jpeg.size());
    // One packet sent is expected to yield one frame straight away.
    QCOMPARE(avcodec_send_packet(context.get(), packet.get()), 0);
    QCOMPARE(avcodec_receive_frame(context.get(), frame.get()), 0);
    QCOMPARE(frame->width, int(rig::kFrameWidth) >> lowres);
    QCOMPARE(frame->height, int(rig::kFrameHeight) >> lowres);
    // YUVJ420P is full-range 4:2:0, the layout firstWrongSample assumes.
    QCOMPARE(frame->format, int(AV_PIX_FMT_YUVJ420P));
    QCOMPARE(frame->decode_error_flags, 0);

    const QString wrong = firstWrongSample(*frame, colour);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    FrameConverter converter;
    // The converter fits the frame into 480x360 and keeps its 16:9 shape, so the picture is 480 by
    // 480 * 9 / 16 = 270.
    const QImage picture = converter.convert(*frame, QSize(480, 360));
    QCOMPARE(picture.size(), QSize(480, 270));
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            // Each RGB pixel is mapped back to a colour index, which must be this frame's number
            // modulo the colour count.
            if (rig::frameColourIndex(qRed(pixel), qGreen(pixel), qBlue(pixel)) != int(number % rig::kFrameColourCount))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is #%3, not frame %4's colour")
                                     .arg(x).arg(y).arg(pixel & 0xFFFFFF, 6, 16, QLatin1Char('0')).arg(number)));
        }
}

void TestUvcCamera::libjpegTurboDecodesTheFrames_data()
{
    QTest::addColumn<qulonglong>("number");
    QTest::addColumn<QSize>("label");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("full size") << qulonglong(5) << QSize(1920, 1080) << QSize(1920, 1080);
    // The label size is passed to the decoder, and here the decoded size equals it in both rows.
    QTest::newRow("a quarter") << qulonglong(9) << QSize(480, 270) << QSize(480, 270);
}

// The preview's own decoder on the camera's frames, as uvcvideo hands them
// over: every sample of every plane is the frame's colour.
void TestUvcCamera::libjpegTurboDecodesTheFrames()
{
    QFETCH(qulonglong, number);
    QFETCH(QSize, label);
    QFETCH(QSize, decoded);
    const Bytes jpeg = rig::frameJpeg(number);
    const rig::YCbCr colour = rig::frameColour(number);
    JpegDecoder decoder;
    // A null frame means decoding failed, and error() gives the reason for the failure message.
    const AVFrame *frame = decoder.decode(jpeg.data(), jpeg.size(), label);
    QVERIFY2(frame, qPrintable(decoder.error()));
    QCOMPARE(QSize(frame->width, frame->height), decoded);
    QCOMPARE(frame->format, int(AV_PIX_FMT_YUVJ420P));
    const QString wrong = firstWrongSample(*frame, colour);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

// The tests run without a GUI application object; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestUvcCamera)
#include "test_uvc_camera.moc"
