// The processes that hold a device node, found in a /proc tree as fuser
// finds them: by the links of their open files.
#include <QtTest>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "platform/linux/nodeholders.h"

class TestNodeHolders : public QObject
{
    Q_OBJECT

private slots:
    void namesTheProcessesThatHoldTheNode_data();
    void namesTheProcessesThatHoldTheNode();
};

void TestNodeHolders::namesTheProcessesThatHoldTheNode_data()
{
    QTest::addColumn<bool>("withStreamer");
    QTest::addColumn<QStringList>("named");
    QTest::newRow("the one that streams, only")
        << true << QStringList{QStringLiteral("ffmpeg (pid 4242)")};
    QTest::newRow("none streams: those that hold it open")
        << false << QStringList{QStringLiteral("? (pid 77, holds it open)"), QStringLiteral("watcher (pid 31, holds it open)")};
}

// A process streaming from the camera is the preview's blocker; one that
// merely holds the node open (a desktop's device watcher) is named as such
// only when nothing streams.
void TestNodeHolders::namesTheProcessesThatHoldTheNode()
{
    QFETCH(bool, withStreamer);
    QFETCH(QStringList, named);
    QTemporaryDir proc;
    QTemporaryDir dev;
    const QString node = dev.filePath(QStringLiteral("video0"));
    const QString other = dev.filePath(QStringLiteral("video2"));
    QFile(node).open(QIODevice::WriteOnly);
    QFile(other).open(QIODevice::WriteOnly);
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QByteArray mapped = "7f00-7f40 rw-s 00000000 00:05 812 " + QFile::encodeName(node) + "\n";
    const QByteArray otherMapped = "7f00-7f40 rw-s 00000000 00:05 813 " + QFile::encodeName(other) + "\n";
    // pid, name, the files it has open, its memory map
    const struct
    {
        QString pid;
        QByteArray comm;
        QStringList files;
        QByteArray maps;
    } processes[] = {
        {QStringLiteral("4242"), "ffmpeg\n", {other, node}, "55d0-55e0 r-xp 0 08:01 9 /usr/bin/ffmpeg\n" + mapped},
        {QStringLiteral("31"), "watcher\n", {node}, otherMapped},  // streams from another node
        {QStringLiteral("77"), "", {node}, ""},                  // its name unreadable
        {QStringLiteral("500"), "shell\n", {other}, otherMapped},  // another node only
        {self, "oria\n", {node}, mapped},                        // this program is left out
        {QStringLiteral("net"), "x\n", {node}, mapped},          // not a process folder
    };
    for (const auto& process : processes) {
        if (process.pid == QLatin1String("4242") && !withStreamer)
            continue;
        QVERIFY(QDir(proc.path()).mkpath(process.pid + QStringLiteral("/fd")));
        if (!process.comm.isEmpty()) {
            QFile comm(proc.filePath(process.pid + QStringLiteral("/comm")));
            QVERIFY(comm.open(QIODevice::WriteOnly));
            comm.write(process.comm);
        }
        QFile maps(proc.filePath(process.pid + QStringLiteral("/maps")));
        QVERIFY(maps.open(QIODevice::WriteOnly));
        maps.write(process.maps);
        maps.close();
        for (int fd = 0; fd < process.files.size(); ++fd)
            QVERIFY(QFile::link(process.files[fd], proc.filePath(process.pid + QStringLiteral("/fd/%1").arg(fd + 3))));
    }
    QStringList holders = processesHolding(node, proc.path());
    holders.sort();
    QCOMPARE(holders, named);
    QVERIFY(processesHolding(dev.filePath(QStringLiteral("video4")), proc.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestNodeHolders)
#include "test_nodeholders.moc"
