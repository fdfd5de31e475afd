// What an unpacked package holds, checked before the bar is touched: the
// model and version come from the system image the script flashes, every
// image the script sends is read once (size, digest, model), and the audio
// image keeps within its bound.
#include "packagefiles.h"

#include "platform/extensionunitprotocol.h"
#include "upgrade/packagecontent.h"

#include <QCryptographicHash>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Files = QMap<QString, QByteArray>;  // a null content removes the file

const QByteArray SystemImage = "model=KV05-000\nfirmware_version=1.4.0\n";  // model 4

// A package for model 4 whose script flashes the kernel and the system image.
void writePackage(const QString& folder, const Files& changes)
{
    Files files{{"auto_update.txt", "setenv ota_upgrade_status 1\nestar scripts/system.txt\nsaveenv\nreset\n"},
                {"scripts/system.txt", "tftp 0x21000000 kernel\nnand write\ntftp 0x21000000 miservice.ubifs\n"},
                {"kernel", "kernel image"},
                {"miservice.ubifs", SystemImage}};
    for (auto change = changes.begin(); change != changes.end(); ++change)
        files.insert(change.key(), change.value());
    for (auto file = files.begin(); file != files.end(); ++file)
        if (!file.value().isNull())
            writeFile(folder + '/' + file.key(), file.value());
}

}  // namespace

class TestPackageContent : public QObject {
    Q_OBJECT

private slots:
    void verdicts_data();
    void verdicts();
    void checkedImagesAndVersion();
};

void TestPackageContent::verdicts_data()
{
    QTest::addColumn<Files>("changes");
    QTest::addColumn<int>("barModel");  // -1: any (a bar in its boot loader)
    QTest::addColumn<QString>("message");  // what the user is told; empty: usable
    QTest::addColumn<QString>("reason");
    const QString usable;
    const QString otherModel = packageModelMismatchMessage();
    const QString wrongFormat = packageFormatMessage();

    QTest::newRow("for its model") << Files{} << 4 << usable << QString();
    QTest::newRow("for any model") << Files{} << -1 << usable << QString();
    QTest::newRow("for another model") << Files{} << 2 << otherModel << "for model 4, the bar is model 2";
    // Model 0 is a model like any other, not "any model".
    QTest::newRow("for a bar of model 0") << Files{} << 0 << otherModel << "for model 4, the bar is model 0";
    QTest::newRow("model 0 for a bar of model 0") << Files{{"miservice.ubifs", "QX-T48-000"}} << 0 << usable
                                                  << QString();
    QTest::newRow("system image names no model") << Files{{"miservice.ubifs", "firmware_version=1.4.0\n"}} << 4
                                                 << packageCorruptedMessage() << "names no model";
    // The model read from a file the bar never gets says nothing of what it
    // will run.
    QTest::newRow("system image not flashed")
        << Files{{"scripts/system.txt", "tftp 0x21000000 kernel\ntftp 0x21000000 other.ubifs\nnand write\n"},
                 {"other.ubifs", "model=ORBIT 200\n"}}
        << 4 << wrongFormat << "does not send the system image";
    QTest::newRow("another image of another model flashed")
        << Files{{"scripts/system.txt", "tftp 0x21000000 miservice.ubifs\ntftp 0x22000000 extra.ubifs\nnand write\n"},
                 {"extra.ubifs", "model=ORBIT 200\n"}}
        << 4 << otherModel << "extra.ubifs, an image for model 2";
    QTest::newRow("system image named through its folder")
        << Files{{"scripts/system.txt", "tftp 0x21000000 ./miservice.ubifs\nnand write\n"}} << 4 << usable
        << QString();
    QTest::newRow("system image named with a backslash")
        << Files{{"scripts/system.txt", "tftp 0x21000000 .\\miservice.ubifs\nnand write\n"}} << 4 << usable
        << QString();
    QTest::newRow("audio image of the bound") << Files{{"xmos.dfu", QByteArray(xu::MaxAudioImageSize, 'x')}} << 4
                                              << usable << QString();
    QTest::newRow("audio image one byte beyond")
        << Files{{"xmos.dfu", QByteArray(xu::MaxAudioImageSize + 1, 'x')}} << 4 << wrongFormat << "the audio image has";
    QTest::newRow("script with a lone carriage return")
        << Files{{"auto_update.txt", "setenv a 1\restar scripts/system.txt\rreset\r"}} << 4 << wrongFormat
        << "auto_update.txt, line 1";
}

void TestPackageContent::verdicts()
{
    QFETCH(Files, changes);
    QFETCH(int, barModel);
    QFETCH(QString, message);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    writePackage(folder.path(), changes);
    const PackageCheck check = checkUnpackedPackage(folder.path(), barModel);
    QVERIFY2(check.failure.what.contains(reason), qPrintable(check.failure.what));
    QCOMPARE(check.failure.message, message);
    QCOMPARE(check.usable(), message.isEmpty());
    if (!check.usable())
        QCOMPARE(check.failure.kind, Failure::Kind::BadFile);
    QCOMPARE(check.plan.steps.isEmpty(), !check.usable());  // nothing to run unless usable
}

// The window confirms the version of the image the script flashes; the run
// compares each image with what was read here.
void TestPackageContent::checkedImagesAndVersion()
{
    QTemporaryDir folder;
    writePackage(folder.path(), {{"xmos.dfu", "audio"}, {"u-boot.bin", "boot"}, {"usb_updater.bin", QByteArray("")}});
    const PackageCheck check = checkUnpackedPackage(folder.path(), 4);
    QVERIFY(check.usable());
    QCOMPARE(check.version, QStringLiteral("1.4.0"));
    QCOMPARE(check.plan.downloadBytes(), qint64(QByteArray("kernel image").size() + SystemImage.size()));
    const script::Image system = check.plan.images.value("miservice.ubifs");
    QCOMPARE(system.size, qint64(SystemImage.size()));
    QCOMPARE(system.digest, QCryptographicHash::hash(SystemImage, QCryptographicHash::Md5));
    QCOMPARE(system.model, 4);
    // The audio image and the recovery images are read too; an empty one
    // is kept as it is, for the recovery to refuse.
    QCOMPARE(check.plan.images.value("xmos.dfu").size, qint64(5));
    QCOMPARE(check.plan.images.value("u-boot.bin").size, qint64(4));
    QVERIFY(check.plan.images.contains("usb_updater.bin"));
    QCOMPARE(check.plan.images.value("usb_updater.bin").size, qint64(0));
}

QTEST_GUILESS_MAIN(TestPackageContent)
#include "test_packagecontent.moc"
