// The upgrade package: unpacking into a run's own folder, hostile archives
// and the bounds on what they write, the leftovers of killed runs, the file
// and model tests, and the removal after an upgrade.
#include "archivewriter.h"
#include "packagefiles.h"
#include "upgrade/packagearchive.h"
#include "upgrade/packagecheckthread.h"
#include "upgrade/packagemodel.h"
#include "upgrade/removetree.h"
#include "upgrade/upgradepackage.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// How soon a stop must end the unpacking of 200 MB: a stop honoured only at
// the end comes later than this even on an idle machine (about 0.5 s), and a
// busy machine or a sanitizer build still stops well within it.
const int kStopBoundMs = 300;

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

QString checkedIn(const char* name)
{
    return QStringLiteral(ORIA_TEST_ARCHIVES "/") + QLatin1String(name);
}

}  // namespace

class TestPackage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void unpacking_data();
    void unpacking();
    void backslashesSeparateFolders();
    void cancelledUnpackingStopsAtOnce_data();
    void cancelledUnpackingStopsAtOnce();
    void unpacksIntoAFolderOfItsOwn();
    void refusedPackageLeavesNothing();
    void leftoversOfKilledRunsAreRemoved();
    void fullDiskIsSaid();
    void uncreatableFolderIsSaid();
    void installedProgramUnpacksIntoTheUserCacheFolder();
    void requiredEntries_data();
    void requiredEntries();
    void model_data();
    void model();
    void modelOfLargeImageIsReadFromItsLastWindow();
    void missingImageIsNoModel();
    void deletingALinkLeavesItsTarget();
    void emptyingAFolderTwiceThroughOneDescriptor();
    void findsFilesBySuffixIgnoringCase();

private:
    QString generated(const QString& name) const { return m_generated.filePath(name); }
    QTemporaryDir m_generated;
};

namespace {

// A complete package for model 4 ("KV05-000"), with one more entry.
QVector<archivewriter::Entry> packageEntries(const QByteArray& extra, const QByteArray& extraData)
{
    return {archivewriter::file("scripts/s1.txt", "setenv a 1\ntftp 0x21000000 kernel\ntftp 0x21000000 miservice.ubifs\n"),
            archivewriter::file("auto_update.txt", "estar scripts/s1.txt\nreset\n"), archivewriter::file("kernel", "k"),
            archivewriter::file("miservice.ubifs", "..KV05-000.."), archivewriter::file(extra, extraData)};
}

QString writePackage(const QTemporaryDir& dir, const QString& name, const QByteArray& extra)
{
    const QString path = dir.filePath(name + ".zip");
    const bool written = archivewriter::write(path, packageEntries(extra, "from " + name.toUtf8()));
    return written ? path : QString();
}

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

}  // namespace

namespace {

using Entries = QVector<archivewriter::Entry>;
using Kind = Failure::Kind;

archivewriter::Entry linkEntry(const QByteArray& name, const QByteArray& target)
{
    return {name, target, archivewriter::Entry::Kind::Link};
}

// `count` one-byte files.
Entries manyFiles(int count)
{
    Entries entries;
    for (int i = 0; i < count; ++i)
        entries.append(archivewriter::file("f/" + QByteArray::number(i), "x"));
    return entries;
}

// Sets the unpacked size the central directory gives `name` to `size`: the
// entry lists small and inflates to what its data holds.
void listAsSmall(const QString& path, const QByteArray& name, quint32 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray zip = file.readAll();
    bool patched = false;
    for (int at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
        const int nameLength = quint8(zip[at + 28]) | quint8(zip[at + 29]) << 8;
        if (zip.mid(at + 46, nameLength) != name)
            continue;
        for (int i = 0; i < 4; ++i)
            zip[at + 24 + i] = char(size >> (8 * i));
        patched = true;
    }
    QVERIFY(patched);
    file.seek(0);
    file.write(zip);
}

}  // namespace

// The archives a hostile user would try, written once for the whole run.
void TestPackage::initTestCase()
{
    QVERIFY(m_generated.isValid());
    const Entries package = packageEntries("extra.txt", "x");
    QVERIFY(archivewriter::write(generated("deflated.zip"), package));
    archivewriter::Options stored;
    stored.deflate = false;
    QVERIFY(archivewriter::write(generated("stored.zip"), package, stored));
    archivewriter::Options zip64;
    zip64.zip64 = true;
    QVERIFY(archivewriter::write(generated("zip64.zip"), package, zip64));
    archivewriter::Options encrypted;
    encrypted.passphrase = "secret";
    QVERIFY(archivewriter::write(generated("encrypted.zip"), package, encrypted));
    for (const auto& [name, format] : {std::pair{"tar.zip", archivewriter::Format::Tar},
                                       std::pair{"7z.zip", archivewriter::Format::SevenZip}}) {
        archivewriter::Options other;
        other.format = format;
        QVERIFY(archivewriter::write(generated(name), package, other));
    }
    // Thirty gzip members of 1 MiB of zeros each, one after the other.
    archivewriter::Options gzip;
    gzip.format = archivewriter::Format::Gzip;
    QVERIFY(archivewriter::write(generated("member.gz"), {archivewriter::file("data", QByteArray(1 << 20, '\0'))}, gzip));
    const QByteArray member = readFile(generated("member.gz"));
    QFile members(generated("gzip-members.zip"));
    QVERIFY(members.open(QIODevice::WriteOnly));
    for (int i = 0; i < 30; ++i)
        members.write(member);
    members.close();

    QVERIFY(archivewriter::write(generated("entries-4096.zip"), manyFiles(4095)));  // and their folder
    QVERIFY(archivewriter::write(generated("entries-4097.zip"), manyFiles(4096)));
    // Deeper than the longest path a name can give.
    QVERIFY(archivewriter::write(generated("deep-folders.zip"),
                                 {archivewriter::file((QByteArray(100, 'd') + '/').repeated(100) + "f", "x")}));
    const QByteArray halfMiB(512 << 10, '\0');
    QVERIFY(archivewriter::write(generated("file-at-bound.zip"), {archivewriter::file("boot/a", halfMiB)}));
    QVERIFY(archivewriter::write(generated("file-beyond-bound.zip"), {archivewriter::file("boot/a", halfMiB + "x")}));
    QVERIFY(archivewriter::write(generated("files-beyond-total.zip"),
                                 {archivewriter::file("a", halfMiB), archivewriter::file("b", halfMiB),
                                  archivewriter::file("c", "x")}));
    QVERIFY(archivewriter::write(generated("lists-small.zip"), {archivewriter::file("boot/a", QByteArray(4 << 20, '\0'))}));
    listAsSmall(generated("lists-small.zip"), "boot/a", 10);

    QVERIFY(archivewriter::write(generated("link.zip"), package + Entries{linkEntry("boot", "/etc")}));
    QVERIFY(archivewriter::write(generated("link-then-file.zip"),
                                 package + Entries{linkEntry("boot", ".."), archivewriter::file("boot/escaped.txt", "x")}));
    QVERIFY(archivewriter::write(generated("drive-letter.zip"), package + Entries{archivewriter::file("C:\\x", "x")}));
    QVERIFY(archivewriter::write(generated("twice.zip"), package + Entries{archivewriter::file("kernel", "again")}));
    QVERIFY(archivewriter::write(generated("file-and-folder.zip"), package + Entries{archivewriter::file("kernel/a", "x")}));
    QVERIFY(archivewriter::write(generated("empty.zip"), {}));
}

void TestPackage::unpacking_data()
{
    QTest::addColumn<QString>("archivePath");
    QTest::addColumn<qint64>("entryBytes");  // the bounds of the run; 0: the program's
    QTest::addColumn<qint64>("totalBytes");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");  // the reader's own for the user; empty: the caller's
    const auto row = [](const char* name, const QString& path, Kind kind, qint64 entryBytes = 0,
                        qint64 totalBytes = 0, int entries = 0, const QString& message = QString()) {
        QTest::newRow(name) << path << entryBytes << totalBytes << entries << int(kind) << message;
    };
    row("deflated", generated("deflated.zip"), Kind::None);
    row("stored", generated("stored.zip"), Kind::None);
    row("zip64", generated("zip64.zip"), Kind::None);
    // Named like the program's files, a complete package otherwise.
    row("program files", checkedIn("program-files.zip"), Kind::None);

    row("as many entries as a package may have", generated("entries-4096.zip"), Kind::None);
    row("one entry more", generated("entries-4097.zip"), Kind::BadFile);
    // The folders a name makes count as entries (here a bound of 64).
    row("a name of 100 folders", generated("deep-folders.zip"), Kind::BadFile, 1 << 20, 1 << 20, 64);
    row("a name of 100 folders, within the bound", generated("deep-folders.zip"), Kind::None, 1 << 20, 1 << 20, 101);
    const qint64 half = 512 << 10;
    row("a file at its bound", generated("file-at-bound.zip"), Kind::None, half, 2 * half);
    row("a file one byte beyond", generated("file-beyond-bound.zip"), Kind::BadFile, half, 2 * half);
    row("files one byte beyond the total", generated("files-beyond-total.zip"), Kind::BadFile, half, 2 * half);
    // Counted as written: what the archive says of its sizes does not matter.
    row("a file that lists 10 bytes and inflates 4 MiB", generated("lists-small.zip"), Kind::BadFile, half, 2 * half);

    row("step up", checkedIn("traversal.zip"), Kind::BadFile);
    row("nested step up", checkedIn("traversal-nested.zip"), Kind::BadFile);
    row("backslash step up", checkedIn("traversal-backslash.zip"), Kind::BadFile);
    row("absolute path", checkedIn("absolute.zip"), Kind::BadFile);
    row("drive letter", generated("drive-letter.zip"), Kind::BadFile);
    row("file link", checkedIn("symlink.zip"), Kind::BadFile);
    row("link to a system folder", generated("link.zip"), Kind::BadFile);
    row("folder link and a file through it", checkedIn("symlink-folder.zip"), Kind::BadFile);
    row("folder link and a file through it, libarchive's", generated("link-then-file.zip"), Kind::BadFile);
    row("an entry twice", generated("twice.zip"), Kind::BadFile);
    row("a file and a folder of one name", generated("file-and-folder.zip"), Kind::BadFile);

    row("encrypted entries", generated("encrypted.zip"), Kind::BadFile, 0, 0, 0, packageEncryptedMessage());
    row("damaged system image", checkedIn("damaged.zip"), Kind::BadFile);
    row("not a zip", checkedIn("not-a-zip.zip"), Kind::BadFile);
    row("a tar named .zip", generated("tar.zip"), Kind::BadFile);
    row("a 7z named .zip", generated("7z.zip"), Kind::BadFile);
    row("30 gzip members named .zip", generated("gzip-members.zip"), Kind::BadFile);
    row("a zip without entries", generated("empty.zip"), Kind::BadFile);
    row("missing archive", checkedIn("no-such.zip"), Kind::BadFile);
    row("a folder", QStringLiteral(ORIA_TEST_ARCHIVES), Kind::BadFile);
}

// Whatever an archive holds, nothing lands outside the output folder, the
// bounds hold on the bytes really written, and a refused archive leaves the
// folder empty.
void TestPackage::unpacking()
{
    QFETCH(QString, archivePath);
    QFETCH(qint64, entryBytes);
    QFETCH(qint64, totalBytes);
    QFETCH(int, entries);
    QFETCH(int, kind);
    QFETCH(QString, message);
    QTemporaryDir root;
    const QString app = root.filePath("app");
    writeFile(app + "/product.ini", "[product_model]\nmain=1\n");
    writeFile(app + "/oria", "program");
    const QString folder = app + "/package/run";
    QVERIFY(QDir().mkpath(folder));
    const QMap<QString, QByteArray> before = snapshot(root.path(), folder);
    packagearchive::Bounds bounds;
    if (entryBytes > 0) {
        bounds.entryBytes = entryBytes;
        bounds.totalBytes = totalBytes;
    }
    if (entries > 0)
        bounds.entries = entries;

    const packagearchive::Result result = packagearchive::unpackFile(archivePath, folder, nullptr, bounds);
    QVERIFY2(int(result.failure.kind) == kind, qPrintable(result.failure.what));
    QCOMPARE(result.failure.message, message);
    QCOMPARE(snapshot(root.path(), folder), before);
    QVERIFY(!QFile::exists("/tmp/oria-absolute-entry.txt"));
    QVERIFY(result.bytes <= bounds.totalBytes);
    QVERIFY(result.entries <= bounds.entries);
    if (result.ok()) {
        QVERIFY(result.failure.what.isEmpty());
        QVERIFY(!namesIn(folder).isEmpty());
        // Plain files and folders only, private to the user.
        for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
            QVERIFY(!info.isSymLink() && (info.isFile() || info.isDir()));
        // Removed whatever its depth, as a run's folder is.
        QVERIFY(removetree::removeTree(folder));
        QVERIFY(!QFileInfo::exists(folder));
    } else {
        QVERIFY(!result.failure.what.isEmpty());
        QCOMPARE(namesIn(folder), QStringList());
    }
}

// A zip made on Windows may separate folders with backslashes: "a\b" is the
// file b in the folder a, and such a package is as good as any.
void TestPackage::backslashesSeparateFolders()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("backslashes.zip");
    QVERIFY(archivewriter::write(path, {archivewriter::file("scripts\\deep\\s1.txt",
                                                             "setenv a 1\ntftp 0x21000000 kernel\ntftp 0x21000000 miservice.ubifs\n"),
                                        archivewriter::file("auto_update.txt", "estar scripts/deep/s1.txt\nreset\n"),
                                        archivewriter::file("kernel", "k"),
                                        archivewriter::file("miservice.ubifs", "..KV05-000..")}));
    const QString folder = dir.filePath("out");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(packagearchive::unpackFile(path, folder).ok());
    QCOMPARE(namesIn(folder), (QStringList{"auto_update.txt", "kernel", "miservice.ubifs", "scripts"}));
    QCOMPARE(readFile(folder + "/scripts/deep/s1.txt"),
             QByteArray("setenv a 1\ntftp 0x21000000 kernel\ntftp 0x21000000 miservice.ubifs\n"));
    QVERIFY(checkPackage(path, 4, dir.filePath("package")).usable());
}

void TestPackage::cancelledUnpackingStopsAtOnce_data()
{
    QTest::addColumn<int>("afterMs");
    QTest::newRow("before the start") << 0;
    QTest::newRow("while it writes") << 30;
}

// A stop at any moment ends the unpacking at once (within a tenth of a
// second on an idle machine: the bound is the busy machine's) and leaves
// nothing; through the check's worker as well.
void TestPackage::cancelledUnpackingStopsAtOnce()
{
    QFETCH(int, afterMs);
    QTemporaryDir dir;
    std::atomic_bool cancel{afterMs == 0};
    QElapsedTimer sinceCancel;
    QThread* stopper = QThread::create([&] {
        QThread::msleep(afterMs);
        sinceCancel.start();
        cancel = true;
    });
    stopper->start();
    // 200 MB of zeros behind a package's entries.
    const packagearchive::Result result = packagearchive::unpackFile(checkedIn("slow.zip"), dir.path(), &cancel);
    stopper->wait();
    delete stopper;
    QCOMPARE(result.failure.kind, Kind::Stopped);
    QVERIFY2(sinceCancel.elapsed() < kStopBoundMs, qPrintable(QString::number(sinceCancel.elapsed())));
    QCOMPARE(namesIn(dir.path()), QStringList());

    const QString parent = dir.filePath("package");
    PackageCheckThread check(checkedIn("slow.zip"), 4, parent);
    PackageCheck checked;
    connect(&check, &PackageCheckThread::onPackageChecked, this, [&checked](const PackageCheck& c) { checked = c; });
    QThread* checkStopper = QThread::create([&] {
        QThread::msleep(afterMs);
        check.stop();
    });
    checkStopper->start();
    check.start();
    checkStopper->wait();
    delete checkStopper;
    QCOMPARE(checked.failure.kind, Kind::Stopped);
    QCOMPARE(namesIn(parent), QStringList());
}

// A run that was killed leaves its folder; the next run removes it, and
// leaves alone the folder of a run that still lives.
void TestPackage::leftoversOfKilledRunsAreRemoved()
{
    QTemporaryDir app;
    const QString parent = app.filePath("package");
    writeFile(parent + "/run-killed/kernel", "left by a killed run");
    writeFile(parent + "/run-killed/scripts/s1.txt", "x");
    writeFile(parent + "/kept.txt", "not a run's");
    // A run of another process: its folder is locked as long as it lives.
    writeFile(parent + "/run-living/kernel", "in use");
    const int living = ::open(QFile::encodeName(parent + "/run-living").constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(living >= 0);
    QCOMPARE(::flock(living, LOCK_EX | LOCK_NB), 0);
    {
        StagedPackage first(parent);
        QVERIFY(first.isValid());
        // In name order, wherever the run's random name falls.
        QStringList names{"kept.txt", QFileInfo(first.path()).fileName(), "run-living"};
        std::sort(names.begin(), names.end());
        QCOMPARE(namesIn(parent), names);
        // This run's own folder is locked while it lives.
        const int own = ::open(QFile::encodeName(first.path()).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(::flock(own, LOCK_EX | LOCK_NB) != 0);
        ::close(own);
        StagedPackage second(parent);
        QVERIFY(QFileInfo::exists(first.path()));
    }
    QCOMPARE(namesIn(parent), (QStringList{"kept.txt", "run-living"}));
    ::close(living);  // the process ends: its folder is a leftover now
    // Another user's leftover is theirs to remove (only the superuser can
    // make one here, and only the superuser could remove it).
    const bool otherUser = ::geteuid() == 0;
    if (otherUser) {
        writeFile(parent + "/run-other/kernel", "another user's");
        QCOMPARE(::chown(QFile::encodeName(parent + "/run-other").constData(), 65534, 65534), 0);
    }
    StagedPackage third(parent);
    QStringList expected{"kept.txt", QFileInfo(third.path()).fileName()};
    if (otherUser)
        expected.append("run-other");
    expected.sort();
    QCOMPARE(namesIn(parent), expected);
}

// A disk that fills up while the package is unpacked: said as such, with
// the folder, and what was written goes.
void TestPackage::fullDiskIsSaid()
{
    if (::geteuid() != 0)
        QSKIP("only the superuser can mount the small file system this needs");
    QTemporaryDir app;
    const QString disk = app.filePath("disk");
    QVERIFY(QDir().mkpath(disk));
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=256k") != 0)
        QSKIP("no tmpfs may be mounted here");
    const QString package = app.filePath("large.zip");
    QVERIFY(archivewriter::write(package, packageEntries("boot/filler.bin", QByteArray(1 << 20, '\0'))));
    const QString parent = disk + "/package";
    const PackageCheck check = checkPackage(package, 4, parent);
    const QStringList left = namesIn(parent);
    ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
    QCOMPARE(check.failure.kind, Kind::CannotWrite);
    QCOMPARE(check.failure.code, ENOSPC);
    QVERIFY2(check.failure.what.contains(QStringLiteral("not enough space")), qPrintable(check.failure.what));
    QVERIFY(check.failure.message.contains(QStringLiteral("not enough space in %1").arg(parent)));
    QCOMPARE(left, QStringList());
}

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
    QVERIFY(one.usable());
    QVERIFY(one.staged->path().startsWith(parent + "/"));
    const QFile::Permissions permissions = QFileInfo(one.staged->path()).permissions();
    QVERIFY(permissions.testFlag(QFile::WriteOwner));
    QCOMPARE(int(permissions & QFile::Permissions(0x0077)), 0);  // nothing for the group and others
    PackageCheck two = checkPackage(second, 4, parent);
    QVERIFY(two.usable());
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
    QCOMPARE(checkPackage(package, 2, parent).failure.message, packageModelMismatchMessage());
    QCOMPARE(checkPackage(checkedIn("traversal.zip"), 4, parent).failure.message, packageFormatMessage());
    QCOMPARE(checkPackage(checkedIn("damaged.zip"), 4, parent).failure.message, packageFormatMessage());
    QCOMPARE(namesIn(parent), QStringList());
    // A bar in its boot loader does not tell its model: any model is taken.
    QVERIFY(checkPackage(package, -1, parent).usable());
}

void TestPackage::uncreatableFolderIsSaid()
{
    QTemporaryDir app;
    writeFile(app.filePath("cache"), "a file where the cache folder should be");
    const PackageCheck check = checkPackage(checkedIn("program-files.zip"), 4, app.filePath("cache/package"));
    QCOMPARE(check.failure.kind, Kind::CannotWrite);
    QVERIFY2(check.failure.what.contains(app.filePath("cache/package")), qPrintable(check.failure.what));
    QVERIFY(check.failure.message.contains(check.failure.what));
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

// A folder emptied, filled again and emptied through the same descriptor
// (a listing leaves the descriptor's position at its end); a link inside
// goes, its target stays.
void TestPackage::emptyingAFolderTwiceThroughOneDescriptor()
{
    QTemporaryDir root;
    const QString folder = root.filePath("run");
    writeFile(root.filePath("outside/keep.txt"), "keep");
    QVERIFY(QDir().mkpath(folder));
    const int run = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(run >= 0);
    for (int round = 0; round < 2; ++round) {
        writeFile(folder + "/scripts/deep/s1.txt", "x");
        writeFile(folder + "/kernel", "k");
        QVERIFY(QFile::link(root.filePath("outside"), folder + "/boot"));
        QVERIFY(removetree::removeContents(run));
        QCOMPARE(namesIn(folder), QStringList());
    }
    ::close(run);
    QCOMPARE(readFile(root.filePath("outside/keep.txt")), QByteArray("keep"));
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
#include "test_package.moc"
