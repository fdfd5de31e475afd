// The device rules' hand-out of SCSI generic nodes, read from the rules file
// and matched as udev matches: a USB mass-storage device gets its node handed
// to the user only when what it told the kernel's INQUIRY (as sysfs shows
// it) is a bar's boot stage, as the transport recognises them, of either
// branding; a disk whose vendor merely has the brandings' prefix does not.
#include "upgrade/scsiprotocol.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <cstring>

namespace {

// udev's glob ("*", "?", alternatives with "|") as a whole-value pattern.
QRegularExpression udevPattern(const QString& glob)
{
    QStringList alternatives;
    for (const QString& alternative : glob.split('|'))
        alternatives << QRegularExpression::escape(alternative).replace(QStringLiteral("\\*"), QStringLiteral(".*"))
                            .replace(QStringLiteral("\\?"), QStringLiteral("."));
    return QRegularExpression(QStringLiteral("^(?:%1)$").arg(alternatives.join('|')));
}

struct SgRule {
    QString vendor = QStringLiteral("\x01");  // matches no value
    QString model = QStringLiteral("*");
};

// The rules that tag a scsi_generic node for the user, joined across their
// continuation lines.
QVector<SgRule> sgRules()
{
    QFile file(QStringLiteral(ORIA_UDEV_RULES));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll()).replace(QStringLiteral("\\\n"), QString());
    static const QRegularExpression attribute(QStringLiteral("ATTRS\\{(vendor|model)\\}==\"([^\"]*)\""));
    QVector<SgRule> rules;
    for (const QString& line : text.split('\n')) {
        if (!line.startsWith(QLatin1String("SUBSYSTEM==\"scsi_generic\"")) || !line.contains(QLatin1String("uaccess")))
            continue;
        SgRule rule;
        for (auto match = attribute.globalMatch(line); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            (found.captured(1) == QLatin1String("vendor") ? rule.vendor : rule.model) = found.captured(2);
        }
        rules.append(rule);
    }
    return rules;
}

// udev drops an attribute's trailing blanks before it matches, but only for
// a pattern that does not end in a blank and is not empty: "" never matches
// a blank-padded value, an empty alternative ("UBO*|") does.
bool attributeMatches(const QString& pattern, const QByteArray& value)
{
    QString v = QString::fromLatin1(value);
    if (!pattern.isEmpty() && !pattern.back().isSpace()) {
        while (!v.isEmpty() && v.back().isSpace())
            v.chop(1);
    }
    return udevPattern(pattern).match(v).hasMatch();
}

bool handedOut(const QVector<SgRule>& rules, const QByteArray& vendor, const QByteArray& model)
{
    for (const SgRule& rule : rules)
        if (attributeMatches(rule.vendor, vendor) && attributeMatches(rule.model, model))
            return true;
    return false;
}

// What the transport makes of the same identification (the kernel turned a
// NUL and what follows it into blanks).
bool aBootStage(const QByteArray& vendor, const QByteArray& model)
{
    std::uint8_t inquiry[scsi::InquiryLength] = {};
    std::memset(inquiry + 8, ' ', 24);
    std::memcpy(inquiry + 8, vendor.constData(), std::min(8, int(vendor.size())));
    std::memcpy(inquiry + 16, model.constData(), std::min(16, int(model.size())));
    if (model.trimmed().isEmpty())
        inquiry[16] = 0;
    for (int family : {0, 1}) {
        const scsi::InquiryVerdict verdict = scsi::judgeInquiry(family, inquiry, sizeof inquiry);
        if (verdict.vendorAccepted && verdict.state != DeviceStateUnrecognised)
            return true;
    }
    return false;
}

}  // namespace

class TestUdevRules : public QObject {
    Q_OBJECT
private slots:
    void sgNodes_data();
    void sgNodes();
};

void TestUdevRules::sgNodes_data()
{
    QTest::addColumn<QByteArray>("vendor");  // as sysfs shows them: blank-padded
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<bool>("handed");
    QTest::newRow("boot ROM") << QByteArray("GC      ") << QByteArray(16, ' ') << true;
    QTest::newRow("Updater, family 0") << QByteArray("QX      ") << QByteArray("UPDATER         ") << true;
    QTest::newRow("u-Boot, family 1") << QByteArray("ORIA    ") << QByteArray("UBOOT           ") << true;
    QTest::newRow("u-Boot, family 0") << QByteArray("QX      ") << QByteArray("UBOOT           ") << true;
    QTest::newRow("disk enclosure") << QByteArray("ORICO   ") << QByteArray("USB3.0 Disk     ") << false;
    QTest::newRow("USB stick") << QByteArray("QXDRIVE ") << QByteArray("Flash Disk      ") << false;
    QTest::newRow("another maker's u-Boot") << QByteArray("Linux   ") << QByteArray("UBOOT           ") << false;
    QTest::newRow("lower case") << QByteArray("gc      ") << QByteArray("UBOOT           ") << false;
}

void TestUdevRules::sgNodes()
{
    QFETCH(QByteArray, vendor);
    QFETCH(QByteArray, model);
    QFETCH(bool, handed);
    const QVector<SgRule> rules = sgRules();
    QVERIFY(!rules.isEmpty());
    QCOMPARE(handedOut(rules, vendor, model), handed);
    QCOMPARE(aBootStage(vendor, model), handed);  // the rules and the transport agree
}

QTEST_GUILESS_MAIN(TestUdevRules)
#include "test_udevrules.moc"
