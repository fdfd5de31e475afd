// The window's programs without a display: one line and status 1 instead of
// the toolkit's abort.
#include "startup/displaycheck.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestDisplayCheck : public QObject {
    Q_OBJECT
private slots:
    void message_data();
    void message();
    void simulatorExitsWithOneLine();
};

void TestDisplayCheck::message_data()
{
    // Each pair is split on its first '=', and every SOCKET in a value becomes the path of a file
    // made in a scratch directory.
    QTest::addColumn<QString>("variables");  // NAME=VALUE;...  "SOCKET": an existing file
    QTest::addColumn<QString>("expected");   // part of the message; empty: no message
    QTest::newRow("nothing set") << "" << "neither DISPLAY nor WAYLAND_DISPLAY";
    QTest::newRow("platform chosen") << "QT_QPA_PLATFORM=offscreen" << "";
    QTest::newRow("X display unreachable") << "DISPLAY=:97" << "the display :97 cannot be reached";
    QTest::newRow("Wayland socket missing") << "WAYLAND_DISPLAY=/nonexistent/wayland-9" << "cannot be reached";
    QTest::newRow("Wayland socket there") << "WAYLAND_DISPLAY=SOCKET" << "";
}

void TestDisplayCheck::message()
{
    QFETCH(QString, variables);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString socket = dir.filePath(QStringLiteral("wayland-0"));
    // The file stays empty; it is created only so that its path exists.
    QFile(socket).open(QIODevice::WriteOnly);
    // A default-constructed QProcessEnvironment is empty, so the check sees only the row's
    // variables. In "nothing set" there is no DISPLAY or WAYLAND_DISPLAY at all.
    QProcessEnvironment environment;
    for (const QString& pair : variables.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        environment.insert(pair.section(QLatin1Char('='), 0, 0),
                           pair.section(QLatin1Char('='), 1).replace(QStringLiteral("SOCKET"), socket));
    const QString message = missingDisplayMessage(QStringLiteral("oria"), environment);
    // An empty expectation means the check found a chosen platform or a reachable display and
    // returns no message.
    if (expected.isEmpty()) {
        QVERIFY2(message.isEmpty(), qPrintable(message));
        return;
    }
    QVERIFY2(message.startsWith(QStringLiteral("oria: ")) && message.contains(expected), qPrintable(message));
    QVERIFY(message.contains(QStringLiteral("xvfb-run make run")) && message.contains(QStringLiteral("oriactl")));
    QVERIFY(!message.contains(QLatin1Char('\n')));
}

void TestDisplayCheck::simulatorExitsWithOneLine()
{
    QTemporaryDir home;
    QProcessEnvironment environment;
    // Only HOME and PATH reach the simulator, so it has no display or platform variable, and its
    // home is a scratch directory.
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ORIA_SIM_PATH), QStringList());
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // Exit code 1 with a normal exit, where an abort would end the process abnormally.
    QCOMPARE(process.exitCode(), 1);
    const QByteArray error = process.readAllStandardError();
    // The message is the only line written to standard error.
    QCOMPARE(error.count('\n'), 1);
    QVERIFY2(error.startsWith("oria-sim: no display"), error.constData());
}

QTEST_GUILESS_MAIN(TestDisplayCheck)
#include "test_displaycheck.moc"
