// The upgrade locks: one holder at a time, and, without a runtime folder,
// a folder of the user's own that no link can redirect.
#include "packagefiles.h"
#include "upgrade/barlock.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestBarLock : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void oneHolderAtATime();
    void withoutRuntimeFolderTheUsersOwnFolder();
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
    // A folder left open to everyone is closed again.
    QVERIFY(QDir().mkpath(locks()));
    QVERIFY(::chmod(QFile::encodeName(locks()).constData(), 0777) == 0);
    BarLock lock(QStringLiteral("bar"));
    QVERIFY(lock.tryLock());
    QVERIFY(lock.path().startsWith(locks() + QStringLiteral("/")));
    struct stat status = {};
    QCOMPARE(::stat(QFile::encodeName(locks()).constData(), &status), 0);
    QCOMPARE(int(status.st_mode & 0777), 0700);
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
