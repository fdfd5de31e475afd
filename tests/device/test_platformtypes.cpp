// The value types the ports speak in: GUID text and byte forms, and the
// 40-byte standard-property transfer.
#include "platform/knownguids.h"
#include "platform/videoinput.h"

#include <QtTest>

// Tests the platform value types without any device: Guid's text and byte forms and the byte
// encoding of VideoPropertyTransfer.
class TestPlatformTypes : public QObject {
    Q_OBJECT
private slots:
    void guidText_data();
    void guidText();
    void guidBytesAreWindowsLayout();
    void propertyTransferLayout();
};

void TestPlatformTypes::guidText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("canonical");
    // fromString accepts either case and toString writes upper case, so a lower-case GUID reads
    // back in upper case.
    QTest::newRow("upper case") << "{23E49ED0-1178-4F31-AE52-D2FB8A8D3B48}" << true
                                << "{23E49ED0-1178-4F31-AE52-D2FB8A8D3B48}";
    QTest::newRow("lower case") << "{65e8773d-8f56-11d0-a3b9-00a0c9223196}" << true
                                << "{65E8773D-8F56-11D0-A3B9-00A0C9223196}";
    // Braces are required, dashes must follow groups of 8, 4, 4 and 4 hex digits, and every other
    // character must be hex; the empty string fails too.
    QTest::newRow("no braces") << "23E49ED0-1178-4F31-AE52-D2FB8A8D3B48" << false << "";
    QTest::newRow("misplaced dash") << "{23E49ED01-178-4F31-AE52-D2FB8A8D3B48}" << false << "";
    QTest::newRow("not hex") << "{23E49ED0-1178-4F31-AE52-D2FB8A8D3BG8}" << false << "";
    QTest::newRow("empty") << "" << false << "";
}

void TestPlatformTypes::guidText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, canonical);
    // fromString returns an empty optional on bad text, so guid is dereferenced only for valid
    // rows.
    const auto guid = Guid::fromString(text.toStdString());
    QCOMPARE(guid.has_value(), valid);
    if (valid) QCOMPARE(QString::fromStdString(guid->toString()), canonical);
}

void TestPlatformTypes::guidBytesAreWindowsLayout()
{
    const auto bytes = knownguids::ExtensionUnitPropertySet.toBytes();
    // The first three fields come out byte-reversed because they are stored little-endian, while
    // the last eight bytes keep the text's order.
    const std::array<std::uint8_t, 16> expected{0xD0, 0x9E, 0xE4, 0x23, 0x78, 0x11, 0x31, 0x4F,
                                                0xAE, 0x52, 0xD2, 0xFB, 0x8A, 0x8D, 0x3B, 0x48};
    QCOMPARE(bytes, expected);
    // fromBytes and fromString both give back the same Guid, so the two forms round-trip.
    QCOMPARE(Guid::fromBytes(bytes.data()), knownguids::ExtensionUnitPropertySet);
    QCOMPARE(Guid::fromString("{23E49ED0-1178-4F31-AE52-D2FB8A8D3B48}"),
             std::optional<Guid>(knownguids::ExtensionUnitPropertySet));
}

void TestPlatformTypes::propertyTransferLayout()
{
    VideoPropertyTransfer transfer;
    transfer.propertySet = knownguids::CameraControlPropertySet;
    transfer.id = 3;
    transfer.type = VideoPropertyTransfer::TypeSet;
    transfer.value = -2;
    // flags and capabilities both get FlagManual.
    transfer.flags = transfer.capabilities = VideoPropertyTransfer::FlagManual;
    const VideoPropertyTransfer::Bytes bytes = transfer.encode();
    QCOMPARE(bytes[0], std::uint8_t(0x70));  // data1 0xC6E13370, little-endian
    QCOMPARE(bytes[3], std::uint8_t(0xC6));
    // The offsets checked give the layout: 16 GUID bytes, then the id at 16, type at 20, value at
    // 24, flags at 28, capabilities at 32, and byte 36 expected to be zero.
    QCOMPARE(bytes[16], std::uint8_t(3));
    QCOMPARE(bytes[20], std::uint8_t(2));
    // -2 as a 32-bit little-endian value is FE FF FF FF, so byte 24 is 0xFE and byte 27 is 0xFF.
    QCOMPARE(bytes[24], std::uint8_t(0xFE));
    QCOMPARE(bytes[27], std::uint8_t(0xFF));
    QCOMPARE(bytes[28], std::uint8_t(2));
    QCOMPARE(bytes[32], std::uint8_t(2));
    QCOMPARE(bytes[36], std::uint8_t(0));
    // decode reverses encode for every field checked.
    const VideoPropertyTransfer back = VideoPropertyTransfer::decode(bytes);
    QCOMPARE(back.propertySet, knownguids::CameraControlPropertySet);
    QCOMPARE(back.value, -2);
    QCOMPARE(back.id, 3u);
}

QTEST_GUILESS_MAIN(TestPlatformTypes)
#include "test_platformtypes.moc"
