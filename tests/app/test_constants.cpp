/*
 * Pins Constants::kRestartExitCode to 773, the code the restart slot ends the event loop with.
 */
#include <QtTest>

#include "app/constants.h"

class TestConstants : public QObject
{
    Q_OBJECT
private slots:
    void restartCode() { QCOMPARE(Constants::kRestartExitCode, 773); }
};

QTEST_MAIN(TestConstants)
#include "test_constants.moc"
