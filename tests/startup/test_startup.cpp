#include <QtTest>

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

// Runs a copy of oria-sim (with a stand-in window manager that closes the main
// window once it is shown) in a fresh application directory and home, and
// checks what the run leaves on disk.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void runAndClose_data();
    void runAndClose();
    void restartStartsOneNewProcess();
    void terminationSignalClosesLikeTheCloseButton();
};

namespace {

const QByteArray kDashLine(51, '-');

QList<QByteArray> fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

int linesContaining(const QString& path, const QByteArray& text)
{
    int count = 0;
    for (const QByteArray& line : fileLines(path))
        count += line.contains(text) ? 1 : 0;
    return count;
}

bool isInfoLine(const QByteArray& line, const QByteArray& message)
{
    static const QRegularExpression form(QStringLiteral(
        "^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] -I-  \\S+application\\.cpp\\(\\d+\\) <<.*runApplication.*>>: (.*)\\r$"));
    const QRegularExpressionMatch match = form.match(QString::fromUtf8(line));
    return match.hasMatch() && match.captured(1).toUtf8() == message;
}

// A scratch application directory holding a copy of the program, and a
// scratch home for its log.
struct ScratchInstall
{
    QTemporaryDir appDir;
    QTemporaryDir home;
    QString program = appDir.filePath("oria-sim");
    QString iniPath = appDir.filePath("product.ini");
    QString logPath = home.filePath(".kv/kv.log");

    bool prepare()
    {
        return appDir.isValid() && home.isValid() && QFile::copy(QStringLiteral(ORIA_CLOSING_SIM), program);
    }

    // Runs the program to its end (bounded) and returns its exit code, or -1
    // when it crashed or did not end.
    int run(const QString& restartMarker = QString())
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        if (!restartMarker.isEmpty())
            environment.insert("ORIA_TEST_RESTART_MARKER", restartMarker);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, QStringList());
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

}  // namespace

void TestStartup::runAndClose_data()
{
    QTest::addColumn<QByteArray>("iniBefore");
    QTest::addColumn<qint64>("logSizeBefore");  // -1: no log file
    QTest::addColumn<QString>("styleAfter");
    QTest::addColumn<bool>("chineseAfter");
    QTest::addColumn<QString>("openedCamera");  // the simulated bar of the configured branding
    QTest::addColumn<int>("openedModel");
    const QString kv05 = QStringLiteral("QX KV05-000 Video Bar");
    QTest::newRow("empty home, no settings") << QByteArray() << qint64(-1) << "0" << false << kv05 << 4;
    QTest::newRow("log one byte over the limit") << QByteArray() << qint64(5242881) << "0" << false << kv05 << 4;
    QTest::newRow("dark theme and Chinese kept, family 1")
        << QByteArray("[style]\nindex=1\n[ChangeLanguage]\nLanguageCN=true\n[product_model]\nmain=1\n")
        << qint64(-1) << "1" << true << "Velquarin Oria KX10" << 5;
}

void TestStartup::runAndClose()
{
    QFETCH(QByteArray, iniBefore);
    QFETCH(qint64, logSizeBefore);
    QFETCH(QString, styleAfter);
    QFETCH(bool, chineseAfter);
    QFETCH(QString, openedCamera);
    QFETCH(int, openedModel);

    ScratchInstall install;
    QVERIFY(install.prepare());
    const QString& iniPath = install.iniPath;
    const QString& logPath = install.logPath;
    if (!iniBefore.isEmpty()) {
        QFile ini(iniPath);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(iniBefore);
    }
    const QByteArray oldLog(int(qMax<qint64>(logSizeBefore, 0)), 'x');
    if (logSizeBefore >= 0) {
        QVERIFY(QDir(install.home.path()).mkpath(".kv"));
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write(oldLog);
    }

    QCOMPARE(install.run(), 0);

    const QList<QByteArray> lines = fileLines(logPath);
    QVERIFY(lines.size() >= 3);
    QVERIFY2(isInfoLine(lines[0], kDashLine), lines[0].constData());
    QVERIFY2(isInfoLine(lines[1], "- System Start!"), lines[1].constData());
    QVERIFY2(isInfoLine(lines[2], kDashLine), lines[2].constData());
    // The bar plugged at start is listed and opened.
    QCOMPARE(linesContaining(logPath, "get camera name: " + openedCamera.toUtf8()), 1);
    QCOMPARE(linesContaining(logPath, "current open camera model: " + QByteArray::number(openedModel)), 1);
    if (logSizeBefore > 0) {
        QFile copy(logPath + ".1");
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), oldLog);
    } else {
        QVERIFY(!QFileInfo::exists(logPath + ".1"));
    }

    QSettings settings(iniPath, QSettings::IniFormat);
    for (const char* key : {"window/left", "window/top", "window/width", "window/height"}) {
        bool isNumber = false;
        settings.value(key).toString().toInt(&isNumber);
        QVERIFY2(isNumber, key);
    }
    QVERIFY(settings.value("window/width").toInt() > 0);
    QCOMPARE(settings.value("style/index").toString(), styleAfter);
    QCOMPARE(settings.value("ChangeLanguage/LanguageCN").toString(), chineseAfter ? "true" : "false");
}

// The first run asks for a restart and ends with 0 without saving; the one
// copy it starts reads the same settings, runs and is closed normally.
void TestStartup::restartStartsOneNewProcess()
{
    ScratchInstall install;
    QVERIFY(install.prepare());
    const QString marker = install.appDir.filePath("restarted");
    QCOMPARE(install.run(marker), 0);
    QVERIFY(QFileInfo::exists(marker));

    // The new copy is detached: wait for the settings it writes at its close.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(install.iniPath), 60000);
    const QString& logPath = install.logPath;
    QTRY_COMPARE_WITH_TIMEOUT(linesContaining(logPath, "- System Start!"), 2, 10000);
    QTest::qWait(1000);  // a third start would show by now
    QCOMPARE(linesContaining(logPath, "- System Start!"), 2);
}

// SIGTERM (the session ending, kill) closes the window through the event
// loop: the program saves its settings and ends with 0 instead of dying.
void TestStartup::terminationSignalClosesLikeTheCloseButton()
{
    ScratchInstall install;
    QVERIFY(install.prepare());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", install.home.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("ORIA_TEST_STAY_OPEN", "1");
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(install.program, QStringList());
    QVERIFY(process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(linesContaining(install.logPath, "current open camera model:") == 1, 30000);
    QTest::qWait(500);  // the event loop runs
    process.terminate();
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(linesContaining(install.logPath, "signal 15 received, closing the windows"), 1);
    QVERIFY(QSettings(install.iniPath, QSettings::IniFormat).contains("window/width"));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
