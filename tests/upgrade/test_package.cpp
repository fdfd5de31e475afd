// The upgrade package: unpacking with 7-Zip into the package folder, hostile
// archives, the file and model tests, and the removal after an upgrade.
#include "packagefiles.h"
#include "upgrade/archivelisting.h"
#include "upgrade/packagemodel.h"
#include "upgrade/upgradepackage.h"
#include "upgrade/zip7z.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below `root` with its content, links as "-> target".
QMap<QString, QByteArray> snapshot(const QString& root, const QString& skip = QString())
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!skip.isEmpty() && (path == skip || path.startsWith(skip + '/')))
            continue;
        const QFileInfo info = it.fileInfo();
        files.insert(path, info.isSymLink() ? "-> " + info.symLinkTarget().toUtf8()
                                            : info.isDir() ? QByteArray("<dir>") : readFile(path));
    }
    return files;
}

QString archive(const char* name)
{
    return QStringLiteral(ORIA_TEST_ARCHIVES "/") + QLatin1String(name);
}

}  // namespace

class TestPackage : public QObject {
    Q_OBJECT

private slots:
    void listingRefusals_data();
    void listingRefusals();
    void unpacksIntoAFolderOfItsOwn();
    void refusedPackageLeavesNothing();
    void uncreatableFolderIsSaid();
    void unpackedLinkIsFound();
    void installedProgramUnpacksIntoTheUserCacheFolder();
    void hostileArchives_data();
    void hostileArchives();
    void requiredEntries_data();
    void requiredEntries();
    void model_data();
    void model();
    void modelOfLargeImageIsReadFromItsLastWindow();
    void missingImageIsNoModel();
    void deletingALinkLeavesItsTarget();
    void findsFilesBySuffixIgnoringCase();
    void toolOnThePath_data();
    void toolOnThePath();
};

void TestPackage::listingRefusals_data()
{
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<bool>("refused");
    const QByteArray file = "Attributes = V 01800000 0rw-------\n";
    QTest::newRow("plain entries") << "Path = auto_update.txt\n" + file + "\nPath = scripts/a.txt\n" + file << false;
    QTest::newRow("a dotted name is no step up") << "Path = a..b/..c\n" + file << false;
    QTest::newRow("step up") << "Path = ../x\n" + file << true;
    QTest::newRow("nested step up") << "Path = scripts/../../x\n" + file << true;
    QTest::newRow("backslash step up") << "Path = scripts\\..\\..\\x\n" + file << true;
    QTest::newRow("absolute") << "Path = /etc/x\n" + file << true;
    QTest::newRow("drive letter") << "Path = C:\\x\n" + file << true;
    QTest::newRow("link by mode") << QByteArray("Path = boot\nAttributes =  lrwxrwxrwx\n") << true;
    QTest::newRow("link by key") << QByteArray("Path = boot\nSymbolic Link = /etc\n") << true;
    QTest::newRow("hard link") << QByteArray("Path = boot\nHard Link = kernel\n") << true;
    QTest::newRow("line that is no key") << "Path = a\n../../b\n" + file << true;
    QTest::newRow("no entries") << QByteArray("\n") << true;
    const auto entries = [&file](int count, qint64 size) {
        QByteArray listing;
        for (int i = 0; i < count; ++i)
            listing += "Path = f" + QByteArray::number(i) + "\nSize = " + QByteArray::number(size) + "\n" + file + "\n";
        return listing;
    };
    QTest::newRow("as many entries as a package may have") << entries(archivelisting::MaxEntries, 1) << false;
    QTest::newRow("one entry more") << entries(archivelisting::MaxEntries + 1, 1) << true;
    QTest::newRow("as many bytes as a package may have") << entries(4, archivelisting::MaxUnpackedBytes / 4) << false;
    QTest::newRow("one byte more") << entries(4, archivelisting::MaxUnpackedBytes / 4) + entries(1, 1) << true;
    QTest::newRow("size that is no number") << "Path = a\nSize = many\n" + file << true;
}

void TestPackage::listingRefusals()
{
    QFETCH(QByteArray, listing);
    QFETCH(bool, refused);
    QCOMPARE(!checkArchiveListing(listing).refusal.isEmpty(), refused);
}

namespace {

// A complete package for model 4 ("KV05-000"), with one more entry.
QString writePackage(const QTemporaryDir& dir, const QString& name, const QByteArray& extra)
{
    const QString tree = dir.filePath(name);
    writeFile(tree + "/scripts/s1.txt", "setenv a 1\ntftp 0x21000000 kernel\ntftp 0x21000000 miservice.ubifs\n");
    writeFile(tree + "/auto_update.txt", "estar scripts/s1.txt\nreset\n");
    writeFile(tree + "/kernel", "k");
    writeFile(tree + "/miservice.ubifs", "..KV05-000..");
    writeFile(tree + "/" + QString::fromUtf8(extra), "from " + name.toUtf8());
    QProcess sevenZip;
    sevenZip.setWorkingDirectory(tree);
    sevenZip.start(Zip7z::toolPath(), {"a", "-tzip", tree + ".zip", "."});
    sevenZip.waitForFinished(30000);
    return tree + ".zip";
}

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

}  // namespace

// Each check unpacks into a fresh folder, private to the user, below the
// package folder; it holds that package's entries only and goes with the
// check's result.
void TestPackage::unpacksIntoAFolderOfItsOwn()
{
    QTemporaryDir app;
    const QString first = writePackage(app, "first", "first-only.txt");
    const QString second = writePackage(app, "second", "product.ini");
    const QString parent = app.filePath("package");

    PackageCheck one = checkPackage(first, 4, parent);
    QCOMPARE(int(one.verdict), int(PackageVerdict::Usable));
    QVERIFY(one.staged->path().startsWith(parent + "/"));
    const QFile::Permissions permissions = QFileInfo(one.staged->path()).permissions();
    QVERIFY(permissions.testFlag(QFile::WriteOwner));
    QCOMPARE(int(permissions & QFile::Permissions(0x0077)), 0);  // nothing for the group and others
    PackageCheck two = checkPackage(second, 4, parent);
    QCOMPARE(int(two.verdict), int(PackageVerdict::Usable));
    QVERIFY(two.staged->path() != one.staged->path());
    QCOMPARE(namesIn(two.staged->path()),
             (QStringList{"auto_update.txt", "kernel", "miservice.ubifs", "product.ini", "scripts"}));
    QCOMPARE(readFile(two.staged->path() + "/scripts/s1.txt"), QByteArray("setenv a 1\ntftp 0x21000000 kernel\ntftp 0x21000000 miservice.ubifs\n"));
    // An entry named like a program file stays in the package's folder.
    QVERIFY(!QFile::exists(app.filePath("product.ini")));

    one = PackageCheck();
    two = PackageCheck();
    QCOMPARE(namesIn(parent), QStringList());
}

// A package refused at any step, unpacked or not, leaves nothing behind.
void TestPackage::refusedPackageLeavesNothing()
{
    QTemporaryDir app;
    const QString package = writePackage(app, "p", "extra.txt");
    const QString parent = app.filePath("package");
    QCOMPARE(int(checkPackage(package, 2, parent).verdict), int(PackageVerdict::OtherModel));
    QCOMPARE(int(checkPackage(archive("traversal.zip"), 4, parent).verdict), int(PackageVerdict::WrongFormat));
    QCOMPARE(int(checkPackage(archive("damaged.zip"), 4, parent).verdict), int(PackageVerdict::WrongFormat));
    QCOMPARE(namesIn(parent), QStringList());
    // A bar in its boot loader does not tell its model: any model is taken.
    QCOMPARE(int(checkPackage(package, -1, parent).verdict), int(PackageVerdict::Usable));
}

void TestPackage::uncreatableFolderIsSaid()
{
    QTemporaryDir app;
    writeFile(app.filePath("cache"), "a file where the cache folder should be");
    const PackageCheck check = checkPackage(archive("program-files.zip"), 4, app.filePath("cache/package"));
    QCOMPARE(int(check.verdict), int(PackageVerdict::NoFolder));
    QVERIFY2(check.reason.contains(app.filePath("cache/package")), qPrintable(check.reason));
    QVERIFY(packageMessage(check).contains(check.reason));
}

// An unpacking may make a link its listing did not show; one deep in a
// folder is found as well as one at the top.
void TestPackage::unpackedLinkIsFound()
{
    QTemporaryDir folder;
    writeFile(folder.filePath("scripts/deep/s1.txt"), "x");
    QCOMPARE(Zip7z::firstOddEntry(folder.path()), QString());
    QVERIFY(QFile::link("/etc/passwd", folder.filePath("scripts/deep/passwd")));
    QCOMPARE(Zip7z::firstOddEntry(folder.path()), folder.filePath("scripts/deep/passwd"));
}

void TestPackage::installedProgramUnpacksIntoTheUserCacheFolder()
{
    // A folder nobody may write in, even the superuser the suite may run as.
    const QString program = QStringLiteral("/proc/self");
    QVERIFY(!QFileInfo(program).isWritable());
    const QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    const QString folder = packageFolderFor(program);
    qunsetenv("XDG_CACHE_HOME");
    QCOMPARE(folder, cache.path() + "/velquarin-oria/package");

    const QTemporaryDir writable;
    QCOMPARE(packageFolderFor(writable.path()), writable.path() + "/package");
}

void TestPackage::hostileArchives_data()
{
    QTest::addColumn<QString>("archivePath");
    QTest::addColumn<int>("boundMs");
    QTest::addColumn<bool>("usable");
    QTest::newRow("step up") << archive("traversal.zip") << 30000 << false;
    QTest::newRow("nested step up") << archive("traversal-nested.zip") << 30000 << false;
    QTest::newRow("backslash step up") << archive("traversal-backslash.zip") << 30000 << false;
    QTest::newRow("absolute path") << archive("absolute.zip") << 30000 << false;
    QTest::newRow("file link") << archive("symlink.zip") << 30000 << false;
    QTest::newRow("folder link and a file through it") << archive("symlink-folder.zip") << 30000 << false;
    QTest::newRow("not a zip") << archive("not-a-zip.zip") << 30000 << false;
    QTest::newRow("missing archive") << archive("no-such.zip") << 30000 << false;
    QTest::newRow("outlasts its bound") << archive("slow.zip") << 150 << false;
    QTest::newRow("damaged system image") << archive("damaged.zip") << 30000 << false;
    // Named like the program's files, a complete package otherwise.
    QTest::newRow("program files") << archive("program-files.zip") << 30000 << true;
}

void TestPackage::hostileArchives()
{
    QFETCH(QString, archivePath);
    QFETCH(int, boundMs);
    QFETCH(bool, usable);
    QTemporaryDir root;
    const QString app = root.filePath("app");
    writeFile(app + "/product.ini", "[product_model]\nmain=1\n");
    writeFile(app + "/oria", "program");
    writeFile(app + "/zh_tr.qm", "translation");
    const QString folder = app + "/package";
    writeFile(folder + "/usb_updater.bin", "kept from an earlier package");
    const QMap<QString, QByteArray> before = snapshot(root.path(), folder);

    QString message;
    const bool unpacked = Zip7z::extract(archivePath, folder, message, boundMs);
    QCOMPARE(unpacked && checkPackageFiles(folder), usable);
    QCOMPARE(snapshot(root.path(), folder), before);
    QVERIFY(!QFile::exists("/tmp/oria-absolute-entry.txt"));
    if (!usable) {
        // Nothing of the archive is left for a later step to use.
        for (const QString& entry : snapshot(folder).keys())
            QVERIFY2(entry == folder + "/usb_updater.bin", qPrintable(entry));
    }
}

void TestPackage::requiredEntries_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<bool>("complete");
    QTest::newRow("folders") << QStringList{"auto_update.txt", "miservice.ubifs"} << QStringList{"scripts", "kernel"}
                             << true;
    QTest::newRow("scripts and kernel as files")
        << QStringList{"auto_update.txt", "miservice.ubifs", "scripts", "kernel"} << QStringList{} << true;
    QTest::newRow("no script") << QStringList{"miservice.ubifs"} << QStringList{"scripts", "kernel"} << false;
    QTest::newRow("no system image") << QStringList{"auto_update.txt"} << QStringList{"scripts", "kernel"} << false;
    QTest::newRow("no kernel") << QStringList{"auto_update.txt", "miservice.ubifs"} << QStringList{"scripts"} << false;
}

void TestPackage::requiredEntries()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(bool, complete);
    QTemporaryDir folder;
    for (const QString& file : files)
        writeFile(folder.filePath(file), "x");
    for (const QString& sub : folders)
        QDir(folder.path()).mkpath(sub);
    QCOMPARE(checkPackageFiles(folder.path()), complete);
}

void TestPackage::model_data()
{
    QTest::addColumn<QByteArray>("window");
    QTest::addColumn<int>("model");
    const QByteArray zeros(packagemodel::WindowSize, '\0');
    const auto at = [&zeros](int position, const QByteArray& marker) {
        QByteArray window = zeros;
        window.replace(position, marker.size(), marker);
        return window;
    };
    QTest::newRow("QX-T48-000") << at(100, "QX-T48-000") << 0;
    QTest::newRow("ORBIT 200") << at(100, "ORBIT 200") << 2;
    QTest::newRow("ORBIT 210") << at(100, "ORBIT 210") << 3;
    QTest::newRow("KV05-000") << at(100, "KV05-000") << 4;
    QTest::newRow("Oria+KX10") << at(100, "Oria+KX10") << 5;
    QTest::newRow("table order, not file order") << at(10, "ORBIT 200").replace(900, 10, "QX-T48-000") << 0;
    QTest::newRow("case matters") << at(100, "oria+kx10") << -1;
    QTest::newRow("last start position") << at(5242859, "KV05-000") << 4;
    QTest::newRow("after the last start position") << at(5242860, "KV05-000") << -1;
    QTest::newRow("no marker: model 1 has none") << zeros << -1;
}

void TestPackage::model()
{
    QFETCH(QByteArray, window);
    QFETCH(int, model);
    QCOMPARE(packagemodel::modelInWindow(window), model);
}

void TestPackage::modelOfLargeImageIsReadFromItsLastWindow()
{
    const int window = packagemodel::WindowSize;
    // Three blocks: a marker in the first, one across the second and third,
    // one near the end of the second, which the short third block leaves.
    QByteArray image(2 * window + 1000, '\0');
    image.replace(10, 10, "QX-T48-000");
    image.replace(window - 4, 8, "KV05-000");
    image.replace(2 * window - 20, 9, "ORBIT 200");
    QBuffer device(&image);
    device.open(QIODevice::ReadOnly);
    const QByteArray read = packagemodel::readWindow(device);
    QCOMPARE(read.size(), window);
    QCOMPARE(packagemodel::modelInWindow(read), -1);  // "ORBIT 200" lies beyond the last start position

    image.replace(2 * window - 20, 9, QByteArray(9, '\0'));
    image.replace(2 * window - 100, 9, "ORBIT 210");
    QBuffer again(&image);
    again.open(QIODevice::ReadOnly);
    QCOMPARE(packagemodel::modelInWindow(packagemodel::readWindow(again)), 3);
}

void TestPackage::missingImageIsNoModel()
{
    QTemporaryDir folder;
    int model = 42;
    QVERIFY(!readPackageModel(folder.path(), model));
    QCOMPARE(model, 42);
}

void TestPackage::deletingALinkLeavesItsTarget()
{
    QTemporaryDir root;
    writeFile(root.filePath("outside/keep.txt"), "keep");
    QDir(root.path()).mkpath("package");
    QVERIFY(QFile::link(root.filePath("outside"), root.filePath("package/boot")));
    QVERIFY(QFile::link(root.filePath("nowhere"), root.filePath("package/kernel")));
    QVERIFY(pathExists(root.filePath("package/kernel")));  // dangling, still there
    QVERIFY(deletePath(root.filePath("package/boot")));
    QVERIFY(deletePath(root.filePath("package/kernel")));
    QCOMPARE(readFile(root.filePath("outside/keep.txt")), QByteArray("keep"));
    QVERIFY(!pathExists(root.filePath("package/boot")));
    QVERIFY(!pathExists(root.filePath("package/kernel")));
    QVERIFY(!deletePath(QString()));
    QVERIFY(!pathExists(QString()));
}

void TestPackage::findsFilesBySuffixIgnoringCase()
{
    QTemporaryDir folder;
    writeFile(folder.filePath("xmos.dfu"), "x");
    writeFile(folder.filePath("OLD.DFU"), "x");
    writeFile(folder.filePath("dfu"), "x");
    QDir(folder.path()).mkpath("image.dfu");
    QFileInfoList files{QFileInfo("stale")};
    QCOMPARE(findFilesBySuffix(folder.path(), "dfu", files), 2);
    QStringList names;
    for (const QFileInfo& file : files)
        names << file.fileName();
    names.sort();
    QCOMPARE(names, (QStringList{"OLD.DFU", "xmos.dfu"}));
}

QTEST_GUILESS_MAIN(TestPackage)
void TestPackage::toolOnThePath_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("p7zip-full, or Debian 13's 7zip") << QStringList{"7z"} << "7z";
    QTest::newRow("Debian 12's 7zip") << QStringList{"7zz"} << "7zz";
    QTest::newRow("both") << QStringList{"7zz", "7z"} << "7z";
    QTest::newRow("none") << QStringList{} << QString();
}

void TestPackage::toolOnThePath()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, chosen);
    QTemporaryDir bin;
    for (const QString& name : installed) {
        QFile tool(bin.filePath(name));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.write("#!/bin/sh\n");
        tool.setPermissions(tool.permissions() | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit());
    const QString found = Zip7z::toolPath();
    qputenv("PATH", path);
    QCOMPARE(found, chosen.isEmpty() ? QString() : bin.filePath(chosen));
}

#include "test_package.moc"
