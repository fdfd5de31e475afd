/*
 * Checks Restart::exitCodeAfterEventLoop. A loop result of 773 calls the start function once and
 * gives 0 when it succeeds, or 1 and a critical message beginning "restart failed" when it does
 * not. Any other result, including 774 and negative values, is returned unchanged without a start.
 */
#include <QtTest>

#include "startup/restart.h"

class TestRestart : public QObject
{
    Q_OBJECT
private slots:
    void exitCode_data();
    void exitCode();
};

void TestRestart::exitCode_data()
{
    QTest::addColumn<int>("loopResult");
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<int>("starts");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("restart") << 773 << true << 1 << 0;
    QTest::newRow("restart, new process fails to start") << 773 << false << 1 << 1;
    QTest::newRow("normal close") << 0 << true << 0 << 0;
    QTest::newRow("error code") << 3 << true << 0 << 3;
    QTest::newRow("negative") << -1 << true << 0 << -1;
    QTest::newRow("next to the restart code") << 774 << true << 0 << 774;
}

void TestRestart::exitCode()
{
    QFETCH(int, loopResult);
    QFETCH(bool, startSucceeds);
    QFETCH(int, starts);
    QFETCH(int, exitCode);
    int started = 0;
    // The message is declared before the call, so the expected critical log does not fail the
    // test.
    if (!startSucceeds)
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^restart failed"));
    const int result = Restart::exitCodeAfterEventLoop(loopResult, [&] {
        ++started;
        return startSucceeds;
    });
    QCOMPARE(started, starts);
    QCOMPARE(result, exitCode);
}

QTEST_GUILESS_MAIN(TestRestart)
#include "test_restart.moc"
