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
    void namesTheProcessesThatHoldTheNode();
};

void TestNodeHolders::namesTheProcessesThatHoldTheNode()
{
    QTemporaryDir proc;
    QTemporaryDir dev;
    const QString node = dev.filePath(QStringLiteral("video0"));
    const QString other = dev.filePath(QStringLiteral("video2"));
    QFile(node).open(QIODevice::WriteOnly);
    QFile(other).open(QIODevice::WriteOnly);
    const QString self = QString::number(QCoreApplication::applicationPid());
    // pid, name, the files it has open
    const struct
    {
        QString pid;
        QByteArray comm;
        QStringList files;
    } processes[] = {
        {QStringLiteral("4242"), "teams\n", {other, node}},
        {QStringLiteral("77"), "", {node}},        // its name unreadable
        {QStringLiteral("500"), "shell\n", {other}},  // another node only
        {self, "oria\n", {node}},                 // this program is left out
        {QStringLiteral("net"), "x\n", {node}},    // not a process folder
    };
    for (const auto& process : processes) {
        QVERIFY(QDir(proc.path()).mkpath(process.pid + QStringLiteral("/fd")));
        if (!process.comm.isEmpty()) {
            QFile comm(proc.filePath(process.pid + QStringLiteral("/comm")));
            QVERIFY(comm.open(QIODevice::WriteOnly));
            comm.write(process.comm);
        }
        for (int fd = 0; fd < process.files.size(); ++fd)
            QVERIFY(QFile::link(process.files[fd], proc.filePath(process.pid + QStringLiteral("/fd/%1").arg(fd + 3))));
    }
    QStringList holders = processesHolding(node, proc.path());
    holders.sort();
    QCOMPARE(holders, (QStringList{QStringLiteral("? (pid 77)"), QStringLiteral("teams (pid 4242)")}));
    QVERIFY(processesHolding(dev.filePath(QStringLiteral("video4")), proc.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestNodeHolders)
#include "test_nodeholders.moc"
