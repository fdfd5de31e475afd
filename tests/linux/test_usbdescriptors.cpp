// The USB descriptor walker that finds a camera's extension units: real
// descriptor layouts, and malformed ones that must be refused without
// reading past the end.
#include "platform/linux/usbdescriptors.h"
#include "tests/linux/descriptorfixtures.h"
#include "tests/linux/fakekernel.h"

#include <QtTest>

namespace {

// "unit@interface {GUID}" of every unit found, for compact comparisons.
QStringList describe(const QVector<ExtensionUnitDescriptor>& units)
{
    QStringList out;
    for (const ExtensionUnitDescriptor& unit : units)
        out << QStringLiteral("%1@%2 %3").arg(unit.unitId).arg(unit.interfaceNumber)
                   .arg(QString::fromStdString(unit.guid.toString()));
    return out;
}

// The GUID that the bar's extension unit carries; several fixtures of other cameras expect the
// same GUID on one of their units.
const QString kBarGuid = QStringLiteral("{23E49ED0-1178-4F31-AE52-D2FB8A8D3B48}");

// Offset of the bar's extension unit in FakeKernel::barDescriptors.
int barUnitOffset(const QByteArray& bar)
{
    // Steps from descriptor to descriptor by each one's bLength at its first byte, and stops once
    // fewer than three bytes remain to read length, type and subtype; -1 means no such unit.
    for (int offset = 0; offset + 2 < bar.size(); offset += quint8(bar[offset])) {
        // A class-specific interface descriptor (0x24) with subtype 0x06, the video control
        // extension unit.
        if (quint8(bar[offset + 1]) == 0x24 && bar[offset + 2] == 0x06)
            return offset;
    }
    return -1;
}

}  // namespace

class TestUsbDescriptors : public QObject {
    Q_OBJECT

private slots:
    void findsTheUnitsOfVideoControlInterfaces_data();
    void findsTheUnitsOfVideoControlInterfaces();
    void refusesMalformedDescriptors_data();
    void refusesMalformedDescriptors();
};

void TestUsbDescriptors::findsTheUnitsOfVideoControlInterfaces_data()
{
    QTest::addColumn<QByteArray>("descriptors");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("video bar") << FakeKernel::barDescriptors(0x343b, 0x010e, 4)
                               << QStringList{QStringLiteral("4@0 ") + kBarGuid};
    QTest::newRow("bar as a real kernel's sysfs shows it") << loadDescriptorFixture(QStringLiteral("rig-bar-from-sysfs.hex"))
                                                          << QStringList{QStringLiteral("4@0 ") + kBarGuid};
    QTest::newRow("webcam with microphone: not the MJPEG format, not the audio feature unit")
        << loadDescriptorFixture(QStringLiteral("webcam-with-microphone.hex"))
        << QStringList{QStringLiteral("3@0 {28F03370-6311-4A2E-BA2C-6890EB334016}"), QStringLiteral("6@0 ") + kBarGuid};
    QTest::newRow("two video functions")
        << loadDescriptorFixture(QStringLiteral("two-video-functions.hex"))
        << QStringList{QStringLiteral("4@0 ") + kBarGuid, QStringLiteral("5@2 {A8BD5DF2-1A98-474E-8DD0-D92672D194FA}")};

    QTest::newRow("the vendor's unit behind two of the chip maker's")
        << loadDescriptorFixture(QStringLiteral("sunplus-camera-with-vendor-unit.hex"))
        << QStringList{QStringLiteral("3@0 {0FB885C3-68C2-4547-90F7-8F47579D95FC}"),
                       QStringLiteral("4@0 {63610682-5070-49AB-B8CC-B3855E8D221D}"), QStringLiteral("6@0 ") + kBarGuid};

    QByteArray withoutUnit = FakeKernel::barDescriptors(0x343b, 0x010e, 4);
    // The bar's unit with one input pin and a one-byte control bitmap is 24 + 1 + 1 = 26 bytes
    // long, so this cuts it out whole and leaves a consistent chain.
    withoutUnit.remove(barUnitOffset(withoutUnit), 26);
    QTest::newRow("camera without extension unit") << withoutUnit << QStringList();
}

void TestUsbDescriptors::findsTheUnitsOfVideoControlInterfaces()
{
    QFETCH(QByteArray, descriptors);
    QFETCH(QStringList, expected);
    // An empty row would mean the fixture did not load; the walker refuses empty input anyway, so
    // the failure would only show as a misleading error.
    QVERIFY(!descriptors.isEmpty());
    QVector<ExtensionUnitDescriptor> units;
    QString error;
    QVERIFY2(findExtensionUnits(descriptors, &units, &error), qPrintable(error));
    // Lists compare element by element, so the units must come back in descriptor order, as in the
    // vendor-camera row.
    QCOMPARE(describe(units), expected);
}

void TestUsbDescriptors::refusesMalformedDescriptors_data()
{
    QTest::addColumn<QByteArray>("descriptors");
    QTest::addColumn<QString>("reason");

    const QByteArray bar = FakeKernel::barDescriptors(0x343b, 0x010e, 4);
    const int unit = barUnitOffset(bar);

    QTest::newRow("empty file") << QByteArray() << QStringLiteral("no descriptors");
    // The unit's bLength still says 26, but only 10 of its bytes remain.
    QTest::newRow("cut inside the extension unit") << bar.left(unit + 10) << QStringLiteral("runs past the end");
    // A single trailing byte cannot hold even bLength and bDescriptorType.
    QTest::newRow("one byte left after the last descriptor") << bar + QByteArray(1, '\x07')
                                                             << QStringLiteral("truncated");
    QByteArray zero = bar;
    // A zero length would never advance the walk, so it must be refused rather than skipped.
    zero[unit] = 0;
    QTest::newRow("zero bLength") << zero << QStringLiteral("bLength 0");
    QByteArray one = bar;
    // One byte is shorter than the two-byte header every descriptor needs.
    one[unit] = 1;
    QTest::newRow("one-byte bLength") << one << QStringLiteral("bLength 1");
    QByteArray pastEnd = bar.left(unit + 26);
    // The buffer now ends right after the unit's 26 bytes, while bLength claims 200.
    pastEnd[unit] = char(200);
    QTest::newRow("extension unit running past the end") << pastEnd << QStringLiteral("runs past the end");
    // A consistent chain whose unit is too short to hold its GUID.
    QByteArray shortUnit = bar.left(unit) + QByteArray::fromHex("0c2406") + QByteArray(9, '\x04');
    // bLength 12 covers the three header bytes plus nine filler bytes, so the chain ends exactly;
    // the GUID alone needs bytes 4 to 19.
    QTest::newRow("extension unit shorter than its fields") << shortUnit << QStringLiteral("too short");
    // bNrInPins claims more source ids than the unit holds.
    QByteArray pins = bar.left(unit + 26);
    // bNrInPins sits at offset 21, and 50 source ids from offset 22 would end at offset 72, far
    // beyond the 26 bytes.
    pins[unit + 21] = char(50);
    QTest::newRow("input pins beyond the unit") << pins << QStringLiteral("too short");
    // With one pin, bControlSize is at offset 23, and a three-byte bitmap from offset 24 would end
    // at offset 27, past the unit's last byte at 25.
    QByteArray bitmap = bar.left(unit + 26);
    bitmap[unit + 23] = char(3);  // bControlSize: a control bitmap of 3 bytes where 1 fits
    QTest::newRow("control bitmap beyond the unit") << bitmap << QStringLiteral("too short");
}

void TestUsbDescriptors::refusesMalformedDescriptors()
{
    QFETCH(QByteArray, descriptors);
    QFETCH(QString, reason);
    // A copy of exactly this size, so a read past the end shows under a
    // memory checker.
    const QByteArray exact(descriptors.constData(), descriptors.size());
    QVector<ExtensionUnitDescriptor> units;
    QString error;
    QVERIFY(!findExtensionUnits(exact, &units, &error));
    // The reason only has to appear within the error text, so the message can carry more detail
    // around it.
    QVERIFY2(error.contains(reason), qPrintable(error));
    // A refused chain must leave no partial result, even when earlier descriptors were valid.
    QVERIFY(units.isEmpty());
}

// Qt Test runs each _data slot to build its rows, then runs the matching slot once per row, all
// without a GUI application.
QTEST_GUILESS_MAIN(TestUsbDescriptors)
#include "test_usbdescriptors.moc"
