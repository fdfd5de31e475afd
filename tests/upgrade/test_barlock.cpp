// The upgrade locks: one holder at a time, in a folder of the program's own
// that is the user's alone, that no link can redirect, and whose problems
// are said as such.
#include "packagefiles.h"
#include "upgrade/barlock.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class TestBarLock : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void oneHolderAtATime();
    void withoutRuntimeFolderTheUsersOwnFolder();
    void unusableFolderIsSaid_data();
    void unusableFolderIsSaid();
    void runtimeFolderIsLeftAsItIs();
    void linksAreNotFollowed_data();
    void linksAreNotFollowed();

private:
    QString locks() const { return m_cache.path() + QStringLiteral("/velquarin-oria/locks"); }

    QTemporaryDir m_cache;
    QByteArray m_runtime;
};

void TestBarLock::init()
{
    m_runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_CACHE_HOME", m_cache.path().toLocal8Bit());
}

void TestBarLock::cleanup()
{
    qunsetenv("XDG_CACHE_HOME");
    if (!m_runtime.isNull())
        qputenv("XDG_RUNTIME_DIR", m_runtime);
    QDir(locks()).removeRecursively();
}

void TestBarLock::oneHolderAtATime()
{
    BarLock first(QStringLiteral("bar"));
    QVERIFY(first.tryLock());
    BarLock second(QStringLiteral("bar"));
    QVERIFY(!second.tryLock());
    BarLock other(QStringLiteral("another bar"));
    QVERIFY(other.tryLock());

    // Given back and taken again, by another holder and by the first.
    first.unlock();
    QVERIFY(second.tryLock());
    second.unlock();
    QVERIFY(first.tryLock());
    BarLock third(QStringLiteral("bar"));
    QVERIFY(!third.tryLock());
}

void TestBarLock::withoutRuntimeFolderTheUsersOwnFolder()
{
    BarLock lock(QStringLiteral("bar"));
    QVERIFY(lock.tryLock());
    QVERIFY(lock.path().startsWith(locks() + QStringLiteral("/")));
    struct stat status = {};
    QCOMPARE(::stat(QFile::encodeName(locks()).constData(), &status), 0);
    QCOMPARE(int(status.st_mode & 0777), 0700);
}

void TestBarLock::unusableFolderIsSaid_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("otherOwner");
    QTest::addColumn<QString>("reason");
    QTest::newRow("open to its group") << 0770 << false << "it is open to other users (mode 0770)";
    QTest::newRow("open to everyone") << 0777 << false << "it is open to other users (mode 0777)";
    QTest::newRow("readable by its group") << 0750 << false << "it is open to other users (mode 0750)";
    QTest::newRow("another user's") << 0700 << true << "it belongs to another user";
}

// A folder that cannot hold the locks is said to be so, never taken for
// another upgrade under way, and its mode is left as it was: it may hold
// others' files.
void TestBarLock::unusableFolderIsSaid()
{
    QFETCH(int, mode);
    QFETCH(bool, otherOwner);
    QFETCH(QString, reason);
    QVERIFY(QDir().mkpath(locks()));
    const QByteArray path = QFile::encodeName(locks());
    QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
    if (otherOwner) {
        if (::geteuid() != 0)
            QSKIP("only the superuser can give a folder to another user");
        QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
    }
    BarLock lock(QStringLiteral("bar"));
    QVERIFY(!lock.tryLock());
    QVERIFY2(lock.problem().startsWith(QStringLiteral("cannot use the lock folder %1: %2").arg(locks(), reason)),
             qPrintable(lock.problem()));
    UpgradeLocks upgrade;
    QCOMPARE(int(upgrade.take(QStringLiteral("bar"))), int(UpgradeLocks::Outcome::FolderUnusable));
    QCOMPARE(upgrade.problem(), lock.problem());
    QVERIFY(!UpgradeLocks::bootLoaderBusy());
    struct stat status = {};
    QCOMPARE(::stat(path.constData(), &status), 0);
    QCOMPARE(int(status.st_mode & 0777), mode);
    QVERIFY(QDir(locks()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// The locks live in a folder of the program's own below the runtime folder,
// whose mode the program never changes.
void TestBarLock::runtimeFolderIsLeftAsItIs()
{
    QTemporaryDir runtime;
    QVERIFY(::chmod(QFile::encodeName(runtime.path()).constData(), 0711) == 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    BarLock lock(QStringLiteral("bar"));
    QVERIFY(lock.tryLock());
    QVERIFY(lock.path().startsWith(runtime.path() + QStringLiteral("/velquarin-oria/")));
    struct stat status = {};
    QCOMPARE(::stat(QFile::encodeName(runtime.path()).constData(), &status), 0);
    QCOMPARE(int(status.st_mode & 0777), 0711);
    qunsetenv("XDG_RUNTIME_DIR");
}

void TestBarLock::linksAreNotFollowed_data()
{
    QTest::addColumn<bool>("folderIsLink");  // otherwise the lock file is
    QTest::newRow("link at the lock's name") << false;
    QTest::newRow("link at the folder's name") << true;
}

void TestBarLock::linksAreNotFollowed()
{
    QFETCH(bool, folderIsLink);
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("target");
    BarLock lock(QStringLiteral("bar"));
    if (folderIsLink) {
        QVERIFY(QDir().mkpath(m_cache.path() + QStringLiteral("/velquarin-oria")));
        QVERIFY(QFile::link(elsewhere.path(), locks()));
    } else {
        QVERIFY(QDir().mkpath(locks()));
        QVERIFY(QFile::link(target, lock.path()));
    }
    QVERIFY(!lock.tryLock());
    QVERIFY(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

QTEST_GUILESS_MAIN(TestBarLock)
#include "test_barlock.moc"
