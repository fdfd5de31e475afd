// The udev rules, read from the rules file and run as udev runs them on an
// "add" event: which devices' nodes are handed to the user at the computer
// (uaccess) and which USB devices keep their power on. Only the bars: their
// cameras, sound cards and USB devices by the catalogue's vendor AND product
// ids, their boot loaders' SCSI generic nodes by the boot stages' INQUIRY
// identities (a blank one only under a bar's USB ids). Linux USB gadgets
// (1d6b is the Linux Foundation's), other makers' disks, docks and root hubs
// must not match. The kernel rig runs the same rules through the real
// `udevadm test`.
#include "app/modelcatalogue.h"
#include "upgrade/scsiprotocol.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <cstring>

// A device as udev sees it on "add".
struct Device {
    QString subsystem;                  // SUBSYSTEM
    QStringList subsystems;             // SUBSYSTEMS: its own and its parents'
    QMap<QString, QString> attributes;  // ATTR{...}
    QMap<QString, QString> parents;     // ATTRS{...}: the parents' attributes
    QMap<QString, QString> env;         // ENV{...} before the rules run
    QMap<QString, QString> usbId;       // what IMPORT{builtin}="usb_id" adds
    QStringList files;                  // TEST=="..."
};
Q_DECLARE_METATYPE(Device)

namespace {


struct Outcome {
    bool uaccess = false;
    QString powerControl;  // what ATTR{power/control} was set to
};

// udev's glob: "*", "?", "[...]", alternatives with "|"; an empty
// alternative matches an empty value, a pattern "" only an empty value.
bool globMatches(const QString& pattern, const QString& value)
{
    for (const QString& alternative : pattern.split('|')) {
        const QString expression = QRegularExpression::wildcardToRegularExpression(alternative);
        if (alternative.isEmpty() ? value.isEmpty() : QRegularExpression(expression).match(value).hasMatch())
            return true;
    }
    return false;
}

// udev drops a sysfs attribute's trailing blanks before it matches, but only
// when the pattern's first alternative is not empty and does not end in a
// blank (udev looks at the pattern once its "|" are cut): "UBOOT|" matches a
// blank value, "|" and "" do not.
bool attributeMatches(const QString& pattern, QString value)
{
    const QString first = pattern.section('|', 0, 0);
    if (!first.isEmpty() && !first.back().isSpace()) {
        while (!value.isEmpty() && value.back().isSpace())
            value.chop(1);
    }
    return globMatches(pattern, value);
}

QStringList ruleLines()
{
    QFile file(QStringLiteral(ORIA_UDEV_RULES));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll()).replace(QStringLiteral("\\\n"), QString());
    QStringList lines;
    for (const QString& line : text.split('\n'))
        if (!line.trimmed().isEmpty() && !line.trimmed().startsWith('#'))
            lines.append(line);
    return lines;
}

// Runs the rules on the device. A key this interpreter does not know fails
// the test instead of being passed over.
Outcome runRules(Device device)
{
    static const QRegularExpression token(QStringLiteral("(\\w+)(?:\\{([^}]*)\\})?\\s*(==|!=|\\+=|:=|=)\\s*\"([^\"]*)\""));
    Outcome outcome;
    const QStringList lines = ruleLines();
    QString gotoLabel;
    for (const QString& line : lines) {
        QVector<QRegularExpressionMatch> tokens;
        for (auto it = token.globalMatch(line); it.hasNext();)
            tokens.append(it.next());
        if (!gotoLabel.isEmpty()) {
            if (tokens.size() == 1 && tokens[0].captured(1) == QLatin1String("LABEL") && tokens[0].captured(4) == gotoLabel)
                gotoLabel.clear();
            continue;
        }
        bool matches = true;
        QVector<QRegularExpressionMatch> actions;
        for (const QRegularExpressionMatch& t : tokens) {
            const QString key = t.captured(1);
            const QString name = t.captured(2);
            const QString op = t.captured(3);
            const QString value = t.captured(4);
            if (op != QLatin1String("==") && op != QLatin1String("!=")) {
                actions.append(t);
                continue;
            }
            bool found;
            if (key == QLatin1String("ACTION"))
                found = globMatches(value, QStringLiteral("add"));
            else if (key == QLatin1String("SUBSYSTEM"))
                found = globMatches(value, device.subsystem);
            else if (key == QLatin1String("SUBSYSTEMS"))
                found = std::any_of(device.subsystems.begin(), device.subsystems.end(),
                                    [&](const QString& s) { return globMatches(value, s); });
            else if (key == QLatin1String("ATTR"))
                found = attributeMatches(value, device.attributes.value(name));
            else if (key == QLatin1String("ATTRS"))
                found = device.parents.contains(name) && attributeMatches(value, device.parents.value(name));
            else if (key == QLatin1String("ENV"))
                found = globMatches(value, device.env.value(name));
            else if (key == QLatin1String("TEST"))
                found = device.files.contains(value);
            else {
                qWarning() << "unknown match key" << key;
                return Outcome{true, QStringLiteral("unknown key")};
            }
            matches = matches && found == (op == QLatin1String("=="));
        }
        if (!matches)
            continue;
        for (const QRegularExpressionMatch& t : actions) {
            const QString key = t.captured(1);
            if (key == QLatin1String("GOTO"))
                gotoLabel = t.captured(4);
            else if (key == QLatin1String("TAG") && t.captured(4) == QLatin1String("uaccess"))
                outcome.uaccess = true;
            else if (key == QLatin1String("IMPORT") && t.captured(2) == QLatin1String("builtin")
                     && t.captured(4) == QLatin1String("usb_id")) {
                if (device.subsystems.contains(QStringLiteral("usb")))
                    for (auto it = device.usbId.begin(); it != device.usbId.end(); ++it)
                        device.env.insert(it.key(), it.value());
            } else if (key == QLatin1String("ATTR") && t.captured(2) == QLatin1String("power/control"))
                outcome.powerControl = t.captured(4);
            else if (key != QLatin1String("LABEL")) {
                qWarning() << "unknown action" << key;
                return Outcome{true, QStringLiteral("unknown action")};
            }
        }
    }
    return outcome;
}

QString hex4(quint32 id)
{
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
}

QMap<QString, QString> usbIdOf(quint32 vendor, quint32 product)
{
    return {{QStringLiteral("ID_BUS"), QStringLiteral("usb")},
            {QStringLiteral("ID_VENDOR_ID"), hex4(vendor)},
            {QStringLiteral("ID_MODEL_ID"), hex4(product)}};
}

// A node of a USB device's interface: a camera or a sound card.
Device interfaceNode(const QString& subsystem, quint32 vendor, quint32 product)
{
    Device device;
    device.subsystem = subsystem;
    device.subsystems = QStringList{subsystem, QStringLiteral("usb")};
    device.parents = {{QStringLiteral("idVendor"), hex4(vendor)}, {QStringLiteral("idProduct"), hex4(product)}};
    device.usbId = usbIdOf(vendor, product);
    return device;
}

// The USB device itself, as the power rule sees it.
Device usbDevice(quint32 vendor, quint32 product, const QString& deviceClass)
{
    Device device;
    device.subsystem = QStringLiteral("usb");
    device.subsystems = QStringList{QStringLiteral("usb")};
    device.env = {{QStringLiteral("DEVTYPE"), QStringLiteral("usb_device")}};
    device.attributes = {{QStringLiteral("idVendor"), hex4(vendor)},
                         {QStringLiteral("idProduct"), hex4(product)},
                         {QStringLiteral("bDeviceClass"), deviceClass}};
    device.files = QStringList{QStringLiteral("power/control")};
    return device;
}

// A SCSI generic node with the INQUIRY identification as sysfs shows it
// (blank-padded; the kernel turns a NUL and what follows into blanks), on a
// USB mass-storage device with these ids, or (vendor 0) not on USB.
Device sgNode(quint32 vendor, quint32 product, const QByteArray& scsiVendor, const QByteArray& scsiModel)
{
    Device device;
    device.subsystem = QStringLiteral("scsi_generic");
    device.subsystems = QStringList{QStringLiteral("scsi_generic"), QStringLiteral("scsi"),
                         vendor ? QStringLiteral("usb") : QStringLiteral("pci")};
    device.parents = {{QStringLiteral("vendor"), QString::fromLatin1(scsiVendor.leftJustified(8, ' '))},
                      {QStringLiteral("model"), QString::fromLatin1(scsiModel.leftJustified(16, ' '))}};
    if (vendor) {
        device.parents.insert(QStringLiteral("idVendor"), hex4(vendor));
        device.usbId = usbIdOf(vendor, product);
    }
    return device;
}

// What the transport makes of the same identification.
bool aBootStage(const QByteArray& vendor, const QByteArray& model)
{
    std::uint8_t inquiry[scsi::InquiryLength] = {};
    std::memset(inquiry + 8, ' ', 24);
    std::memcpy(inquiry + 8, vendor.constData(), std::min(8, int(vendor.size())));
    std::memcpy(inquiry + 16, model.constData(), std::min(16, int(model.size())));
    if (model.trimmed().isEmpty())
        inquiry[16] = 0;
    for (int family : {0, 1})
        if (scsi::judgeInquiry(family, inquiry, sizeof inquiry).isBootLoader())
            return true;
    return false;
}

}  // namespace

class TestUdevRules : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void barsNodesAndPower_data();
    void barsNodesAndPower();
    void bootLoaderNodes_data();
    void bootLoaderNodes();
};

void TestUdevRules::initTestCase()
{
    QVERIFY2(!ruleLines().isEmpty(), ORIA_UDEV_RULES);
}

void TestUdevRules::barsNodesAndPower_data()
{
    QTest::addColumn<Device>("device");
    QTest::addColumn<bool>("uaccess");
    QTest::addColumn<bool>("powerOn");
    for (const ModelCatalogue::Model& model : ModelCatalogue::models()) {
        const QString ids = hex4(model.vendorId) + ':' + hex4(model.productId);
        QTest::addRow("%s camera %s", qPrintable(model.displayName), qPrintable(ids))
            << interfaceNode(QStringLiteral("video4linux"), model.vendorId, model.productId) << true << false;
        QTest::addRow("%s sound card", qPrintable(model.displayName))
            << interfaceNode(QStringLiteral("sound"), model.vendorId, model.productId) << true << false;
        QTest::addRow("%s USB device", qPrintable(model.displayName))
            << usbDevice(model.vendorId, model.productId, QStringLiteral("ef")) << false << true;
    }
    // Must not match.
    QTest::newRow("another 1d6b gadget's camera") << interfaceNode("video4linux", 0x1d6b, 0x0102) << false << false;
    QTest::newRow("another 343b product's sound card") << interfaceNode("sound", 0x343b, 0x0999) << false << false;
    QTest::newRow("a webcam of another maker") << interfaceNode("video4linux", 0x046d, 0x0825) << false << false;
    QTest::newRow("another 1d6b gadget") << usbDevice(0x1d6b, 0x0102, "00") << false << false;
    QTest::newRow("root hub 1d6b:0002") << usbDevice(0x1d6b, 0x0002, "09") << false << false;
    QTest::newRow("a hub under a bar's ids (class 09)") << usbDevice(0x1d6b, 0x0104, "09") << false << false;
    QTest::newRow("a hub under the other branding's ids") << usbDevice(0x343b, 0x010e, "09") << false << false;
    QTest::newRow("an ORICO disk's USB device") << usbDevice(0x357d, 0x7788, "00") << false << false;
}

void TestUdevRules::barsNodesAndPower()
{
    QFETCH(Device, device);
    QFETCH(bool, uaccess);
    QFETCH(bool, powerOn);
    const Outcome outcome = runRules(device);
    QCOMPARE(outcome.uaccess, uaccess);
    QCOMPARE(outcome.powerControl, powerOn ? QStringLiteral("on") : QString());
}

void TestUdevRules::bootLoaderNodes_data()
{
    QTest::addColumn<Device>("device");
    QTest::addColumn<bool>("uaccess");
    QTest::addColumn<bool>("stage");  // the transport takes the identification for a boot stage
    const QByteArray blank;
    QTest::newRow("u-Boot, family 1, under another USB id") << sgNode(0x1234, 0x5678, "ORIA", "UBOOT") << true << true;
    QTest::newRow("u-Boot, family 0") << sgNode(0x1d6b, 0x010e, "QX", "UBOOT") << true << true;
    QTest::newRow("Updater, family 0, under another USB id") << sgNode(0x1234, 0x5678, "QX", "UPDATER") << true << true;
    QTest::newRow("boot ROM under QX-T48-000's ids") << sgNode(0x1d6b, 0x0104, "GC", blank) << true << true;
    QTest::newRow("boot ROM under Oria KX10's ids") << sgNode(0x343b, 0x010e, "GC", blank) << true << true;
    // Must not match.
    QTest::newRow("Linux File-Stor Gadget under 1d6b:0104")
        << sgNode(0x1d6b, 0x0104, "Linux", "File-Stor Gadget") << false << false;
    QTest::newRow("ORICO disk") << sgNode(0x357d, 0x7788, "ORICO", "USB3.0 HDD") << false << false;
    QTest::newRow("ORICO dock") << sgNode(0x357d, 0x7788, "ORICO", "UPD-C Dock") << false << false;
    QTest::newRow("GC flash disk, blank model") << sgNode(0x1234, 0x5678, "GC", blank) << false << true;
    QTest::newRow("GC flash disk") << sgNode(0x1234, 0x5678, "GC", "Flash Disk") << false << false;
    QTest::newRow("another maker's UBOOT") << sgNode(0x1d6b, 0x0104, "Linux", "UBOOT") << false << false;
    QTest::newRow("lower case vendor") << sgNode(0x1234, 0x5678, "gc", "UBOOT") << false << false;
    QTest::newRow("blank SCSI vendor under a bar's ids") << sgNode(0x343b, 0x010e, blank, blank) << false << false;
    QTest::newRow("blank SCSI vendor, u-Boot's model") << sgNode(0x1234, 0x5678, blank, "UBOOT") << false << false;
    QTest::newRow("SCSI device not on USB") << sgNode(0, 0, "QX", "UBOOT") << false << true;
    QTest::newRow("ROM identity not on USB") << sgNode(0, 0, "GC", blank) << false << true;
}

void TestUdevRules::bootLoaderNodes()
{
    QFETCH(Device, device);
    QFETCH(bool, uaccess);
    QFETCH(bool, stage);
    QCOMPARE(runRules(device).uaccess, uaccess);
    const QByteArray vendor = device.parents.value("vendor").toLatin1();
    const QByteArray model = device.parents.value("model").toLatin1();
    QCOMPARE(aBootStage(vendor, model), stage);
}

QTEST_GUILESS_MAIN(TestUdevRules)
#include "test_udevrules.moc"
