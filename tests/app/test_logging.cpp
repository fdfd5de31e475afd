/*
 * Tests the logging module: resolving the log path under a temporary HOME, building file and
 * debugger lines, turning message line breaks into CR LF, size-based rotation into .1 and .2
 * copies, and appends from many threads. init points HOME at a fresh temporary directory before
 * every test and cleanup puts it back, so prepareLogFile always starts in an empty home.
 * End-to-end tests install Logging::messageHandler through ProgramHandler while StderrCapture
 * diverts standard error to a file, then compare the captured debugger text and the log file's
 * bytes. In those tests the handler is restored and the capture finished before anything is read
 * back.
 */
#include <QtTest>

#include <unistd.h>

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include "app/logging.h"

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// equal to empty content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failing QVERIFY or QCOMPARE here marks the current test failed and returns from this helper
// only, not from the calling test.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
}

// Sends standard error to a file while it lives, so that the debugger lines
// of a test can be read back (and thousands of them do not flood the output).
class StderrCapture
{
public:
    // Buffered stderr output is flushed first so it still reaches the old target, and the original
    // descriptor is duplicated for restore before descriptor 2 is pointed at the file. The FILE
    // can be closed at once because the duplicated descriptor keeps the file open.
    explicit StderrCapture(const QString& path) : m_path(path)
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        FILE* target = std::fopen(QFile::encodeName(path).constData(), "wb");
        ::dup2(::fileno(target), STDERR_FILENO);
        std::fclose(target);
    }
    ~StderrCapture() { restore(); }
    // Restores stderr before reading, so every buffered byte has been flushed into the file.
    QByteArray finish()
    {
        restore();
        return readAll(m_path);
    }

private:
    void restore()
    {
        // m_saved of -1 marks a capture already restored, so finish followed by the destructor
        // restores only once.
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QString m_path;
    // Duplicate of the original stderr descriptor while capturing, -1 once it has been put back.
    int m_saved = -1;
};

// The program's handler for the lifetime of the object, then Qt Test's again.
class ProgramHandler
{
public:
    // qInstallMessageHandler returns the handler it replaces, which restore later reinstalls.
    ProgramHandler() : m_previous(qInstallMessageHandler(Logging::messageHandler)) {}
    ~ProgramHandler() { restore(); }
    void restore()
    {
        // A null previous handler is not reinstalled, and clearing it makes a second restore, such
        // as the destructor's after an explicit call, do nothing.
        if (m_previous)
            qInstallMessageHandler(m_previous);
        m_previous = nullptr;
    }

private:
    QtMessageHandler m_previous;
};

// A fixed stamp passed to fileLine so that whole formatted lines can be compared exactly.
const QString kTimestamp = QStringLiteral("2026-01-02 03:04:05.678");
// A full signature as the message context carries it: the file line shows it whole, the debugger
// line only the qualified name.
const char* const kSignature = "void MainWindow::closeEvent(QCloseEvent*)";

}  // namespace

class TestLogging : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pathResolution_data();
    void pathResolution();
    void preparationCreatesDirectoryAndFile();
    void existingFileIsLeftUntouched();
    void directoryFailureIsWarned();
    void userWithoutAHomeGetsNoFileWarning();

    void fileLine_data();
    void fileLine();
    void debuggerLine_data();
    void debuggerLine();

    void handlerWritesBothOutputs();
    void everyFileLineEndsInCrLf_data();
    void everyFileLineEndsInCrLf();
    void sourceFilesAreRelativeToTheRepository();

    void rotation_data();
    void rotation();
    void rotationReplacesOldestCopy();

    void concurrentLoggingKeepsEveryLine();
    void concurrentLinesRotateOnce();

private:
    // Created anew in init for every test and deleted in cleanup, which removes the directory and
    // all that the test wrote into it.
    QTemporaryDir* m_home = nullptr;
    // HOME as it was before init, put back by cleanup.
    QByteArray m_savedHome;
};

void TestLogging::init()
{
    m_home = new QTemporaryDir;
    QVERIFY(m_home->isValid());
    m_savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_home->path()));
}

void TestLogging::cleanup()
{
    qputenv("HOME", m_savedHome);
    delete m_home;
    m_home = nullptr;
}

void TestLogging::pathResolution_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");  // "<home>" stands for the home directory
    QTest::newRow("home prefix") << "~/.kv/kv.log" << "<home>/.kv/kv.log";
    // Backslashes become forward slashes, also after expansion: "~/.kv\\sub\\kv.log" gives
    // "<home>/.kv/sub/kv.log".
    QTest::newRow("backslashes") << "~/.kv\\sub\\kv.log" << "<home>/.kv/sub/kv.log";
    // A tilde only expands as a leading "~/"; anywhere else, or without the slash, the path comes
    // back unchanged.
    QTest::newRow("tilde not a prefix") << "<home>/~/kv.log" << "<home>/~/kv.log";
    QTest::newRow("tilde without slash") << "~kv.log" << "~kv.log";
}

void TestLogging::pathResolution()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // The placeholder is replaced in both columns at run time, because the temporary home is only
    // known once the test runs.
    path.replace(QLatin1String("<home>"), m_home->path());
    expected.replace(QLatin1String("<home>"), m_home->path());
    // As a directory: nothing is created, so relative results are harmless.
    QCOMPARE(Logging::resolvePath(path, true, QByteArray()), expected);
}

void TestLogging::preparationCreatesDirectoryAndFile()
{
    // prepareLogFile logs the resolved path at debug level; declaring the message beforehand keeps
    // it from counting as unexpected, and the test fails if it never appears.
    QTest::ignoreMessage(QtDebugMsg, qPrintable("log filepath: " + m_home->path() + "/.kv/kv.log"));
    Logging::prepareLogFile();
    QCOMPARE(Logging::logFilePath(), m_home->path() + "/.kv/kv.log");
    QVERIFY(QFileInfo(Logging::logFilePath()).isFile());
    // A freshly prepared log file exists and is empty.
    QCOMPARE(QFileInfo(Logging::logFilePath()).size(), qint64(0));

    // With false and some content, resolvePath creates the missing directories a and b and writes
    // the content into the new file.
    const QString withContent = m_home->path() + "/a/b/c.txt";
    QCOMPARE(Logging::resolvePath(withContent, false, "first"), withContent);
    QCOMPARE(readAll(withContent), QByteArray("first"));
}

void TestLogging::existingFileIsLeftUntouched()
{
    const QString path = m_home->path() + "/kv.log";
    writeFile(path, "kept");
    // The content passed in is only written when the file is created, so an existing file keeps
    // "kept".
    Logging::resolvePath(path, false, "replaced?");
    QCOMPARE(readAll(path), QByteArray("kept"));
}

void TestLogging::directoryFailureIsWarned()
{
    // A regular file where a directory is needed makes creating blocker/sub fail; resolvePath
    // warns, still returns the path, and creates no file.
    const QString blocker = m_home->path() + "/plainfile";
    writeFile(blocker, "x");
    const QString dir = blocker + "/sub";
    QTest::ignoreMessage(QtWarningMsg, qPrintable("Error, cannot create dir " + dir));
    QCOMPARE(Logging::resolvePath(dir + "/kv.log", false, QByteArray()), dir + "/kv.log");
    QVERIFY(!QFileInfo::exists(dir + "/kv.log"));
}

// A user whose home cannot hold the log (none, or not theirs): the log's
// lines are lost, and Qt prints nothing about a file without a name.
void TestLogging::userWithoutAHomeGetsNoFileWarning()
{
    const QString blocker = m_home->path() + "/plainfile";
    writeFile(blocker, "x");
    // A HOME under a plain file can never be created, so the log has no usable location.
    qputenv("HOME", QFile::encodeName(blocker + "/home"));
    StderrCapture capture(m_home->path() + "/stderr.txt");
    // Installed directly so that only the file output is involved; the previous handler is
    // reinstalled before the capture is read.
    const QtMessageHandler previous = qInstallMessageHandler(Logging::fileOnlyMessageHandler);
    Logging::prepareLogFile();
    qWarning() << "a line for a log that cannot be written";
    qInstallMessageHandler(previous);
    const QByteArray printed = capture.finish();
    // Any captured text is shown as the failure message.
    QVERIFY2(printed.isEmpty(), printed.constData());
}

void TestLogging::fileLine_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("withSource");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    // %1 takes the level tag, which carries its own trailing blank, and %2 the message; the long
    // form adds source file, line and full signature.
    const QString longForm = "[" + kTimestamp + "] %1 app/x.cpp(42) <<" + kSignature + ">>: %2";
    const QString shortForm = "[" + kTimestamp + "] %1: %2";
    QTest::newRow("debug long") << int(QtDebugMsg) << true << "hello" << longForm.arg("-D- ", "hello");
    QTest::newRow("info long") << int(QtInfoMsg) << true << "x" << longForm.arg("-I- ", "x");
    QTest::newRow("warning long") << int(QtWarningMsg) << true << "x" << longForm.arg("-W- ", "x");
    QTest::newRow("critical long") << int(QtCriticalMsg) << true << "x" << longForm.arg("-C- ", "x");
    QTest::newRow("fatal long") << int(QtFatalMsg) << true << "x" << longForm.arg("-F- ", "x");
    // 7: the enum's values fit in three bits, so 5 to 7 are the unnamed
    // values it can hold; anything larger is undefined behaviour.
    QTest::newRow("unknown type") << 7 << true << "x" << longForm.arg("-E- ", "x");
    // Without a source file the line is the stamp, the tag with its trailing blank, then ": " and
    // the message, e.g. "-I- : - System Start!".
    QTest::newRow("info short") << int(QtInfoMsg) << false << "- System Start!"
                                << "[" + kTimestamp + "] -I- : - System Start!";
    // Percent signs and markers in the message must come out literally; the two-argument arg fills
    // both markers of the template in one pass, so the markers inside the message stay as they
    // are.
    QTest::newRow("message with markers") << int(QtDebugMsg) << false << "50% %1 %2"
                                          << shortForm.arg("-D- ", "50% %1 %2");
}

void TestLogging::fileLine()
{
    QFETCH(int, type);
    QFETCH(bool, withSource);
    QFETCH(QString, message);
    QFETCH(QString, expected);
    // Passing nullptr as the file selects the short form.
    QCOMPARE(Logging::fileLine(QtMsgType(type), withSource ? "app/x.cpp" : nullptr, 42, kSignature,
                               message, kTimestamp),
             expected);
}

void TestLogging::debuggerLine_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("withSource");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("expected");
    // The debugger line keeps only the name between the last blank before the parenthesis and the
    // parenthesis, dropping return type and parameters: kSignature gives MainWindow::closeEvent.
    QTest::newRow("member function") << int(QtDebugMsg) << true << kSignature
                                     << "app/x.cpp(42): [Debug] <<MainWindow::closeEvent>> msg";
    QTest::newRow("free function") << int(QtInfoMsg) << true << "int runApplication(int, char**)"
                                   << "app/x.cpp(42): [Info] <<runApplication>> msg";
    // With no blank before the parenthesis the signature is shown whole, parameters included.
    QTest::newRow("constructor: no blank before name") << int(QtWarningMsg) << true
                                                       << "MainWindow::MainWindow(QWidget*)"
                                                       << "app/x.cpp(42): [Warning] <<MainWindow::MainWindow(QWidget*)>> msg";
    // Without any parenthesis the signature is shown unchanged.
    QTest::newRow("no parenthesis") << int(QtCriticalMsg) << true << "static initializer"
                                    << "app/x.cpp(42): [Critical] <<static initializer>> msg";
    QTest::newRow("fatal") << int(QtFatalMsg) << true << kSignature
                           << "app/x.cpp(42): [Fatal] <<MainWindow::closeEvent>> msg";
    // Type 7 falls back to the Error label, just as the file line uses -E-.
    QTest::newRow("unknown type") << 7 << true << kSignature
                                  << "app/x.cpp(42): [Error] <<MainWindow::closeEvent>> msg";
    // Without a source location the line starts with a blank and leaves out the function: " [Info]
    // msg".
    QTest::newRow("short") << int(QtInfoMsg) << false << kSignature << " [Info] msg";
}

void TestLogging::debuggerLine()
{
    QFETCH(int, type);
    QFETCH(bool, withSource);
    QFETCH(QString, signature);
    QFETCH(QString, expected);
    // The UTF-8 bytes are held in a local so that constData stays valid for the whole call.
    const QByteArray function = signature.toUtf8();
    QCOMPARE(Logging::debuggerLine(QtMsgType(type), withSource ? "app/x.cpp" : nullptr, 42,
                                   function.constData(), QStringLiteral("msg")),
             expected);
}

// Both outputs of a message with and without a source location, end to end
// through the installed handler.
void TestLogging::handlerWritesBothOutputs()
{
    // Prepared before the handler is installed, so the handler's lines go to the log under the
    // temporary home.
    Logging::prepareLogFile();
    StderrCapture capture(m_home->path() + "/stderr.txt");
    ProgramHandler handler;
    // A logger built with file, line and function gives the handler a full context; the default
    // one gives a context without a source location.
    QMessageLogger("src/a.cpp", 7, "void Foo::bar(int)").info("with source");
    QMessageLogger().warning("without source");
    handler.restore();

    const QByteArray debugger = capture.finish();
    // Debugger output also ends each line in CR LF.
    QCOMPARE(debugger, QByteArray("src/a.cpp(7): [Info] <<Foo::bar>> with source\r\n"
                                  " [Warning] without source\r\n"));

    const QList<QByteArray> lines = readAll(Logging::logFilePath()).split('\n');
    QCOMPARE(lines.size(), 3);  // two lines and what follows the last line feed
    QVERIFY(lines.last().isEmpty());
    // Date, time with milliseconds in brackets, then one blank.
    const QRegularExpression stamp(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] "));
    QVERIFY(stamp.match(QString::fromLocal8Bit(lines[0])).hasMatch());
    // The tag is followed by two blanks, its own trailing one plus the separator, and the CR of
    // the CR LF is left at the end after splitting on LF.
    QVERIFY(lines[0].endsWith("] -I-  src/a.cpp(7) <<void Foo::bar(int)>>: with source\r"));
    QVERIFY(stamp.match(QString::fromLocal8Bit(lines[1])).hasMatch());
    QVERIFY(lines[1].endsWith("] -W- : without source\r"));
}

void TestLogging::everyFileLineEndsInCrLf_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("entry");
    QTest::newRow("plain") << "found" << "found";
    // entryText drops all trailing CR and LF characters, turns inner bare LFs into CR LF and keeps
    // inner CR LF pairs as they are.
    QTest::newRow("trailing line feed") << "found one ext uint node\n" << "found one ext uint node";
    QTest::newRow("trailing breaks") << "Decode Error.\r\n\n" << "Decode Error.";
    QTest::newRow("inner line feed") << "a\nb" << "a\r\nb";
    QTest::newRow("inner CR LF") << "a\r\nb\n" << "a\r\nb";
    // A message of nothing but breaks gives an empty entry, which still becomes a line of its own
    // in the file.
    QTest::newRow("only breaks") << "\n\n" << "";
}

void TestLogging::everyFileLineEndsInCrLf()
{
    QFETCH(QString, message);
    QFETCH(QString, entry);
    QCOMPARE(Logging::entryText(message), entry);

    Logging::prepareLogFile();
    StderrCapture capture(m_home->path() + "/stderr.txt");
    ProgramHandler handler;
    // noquote passes the message's line breaks on raw rather than quoted and escaped.
    QMessageLogger("src/a.cpp", 7, "void Foo::bar(int)").debug().noquote() << message;
    handler.restore();
    capture.finish();
    const QByteArray file = readAll(Logging::logFilePath());
    // Each LF in the file must belong to a CR LF and no empty line may appear, whatever breaks the
    // message carried.
    QVERIFY(file.endsWith("\r\n"));
    QCOMPARE(file.count('\n'), file.count("\r\n"));
    QVERIFY(!file.contains("\r\n\r\n"));
}

void TestLogging::sourceFilesAreRelativeToTheRepository()
{
    // __FILE__ yields the path relative to the repository root, so context file names in log lines
    // carry no absolute path.
    QCOMPARE(QString::fromUtf8(QMessageLogContext(__FILE__, 0, nullptr, nullptr).file),
             QStringLiteral("tests/app/test_logging.cpp"));
}

void TestLogging::rotation_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("copy1Exists");
    QTest::addColumn<bool>("rotates");
    // Rotation happens only when the existing file is larger than kMaxLogFileSize; at exactly the
    // limit the line is still appended.
    QTest::newRow("exactly the limit") << Logging::kMaxLogFileSize << true << false;
    QTest::newRow("one byte more") << Logging::kMaxLogFileSize + 1 << true << true;
    // Without a copy 1 the old copy 2 survives, since only an existing copy 1 is moved over it.
    QTest::newRow("one byte more, no copy 1") << Logging::kMaxLogFileSize + 1 << false << true;
}

void TestLogging::rotation()
{
    QFETCH(qint64, size);
    QFETCH(bool, copy1Exists);
    QFETCH(bool, rotates);
    const QString path = m_home->path() + "/kv.log";
    // The log is filled to the row's size with 'A' bytes before the line is appended.
    const QByteArray old(int(size), 'A');
    writeFile(path, old);
    if (copy1Exists)
        writeFile(path + ".1", "copy one");
    writeFile(path + ".2", "copy two");

    // appendLine checks the size before writing and ends the line with CR LF.
    Logging::appendLine(path, QStringLiteral("next"));

    if (!rotates) {
        QCOMPARE(readAll(path), old + "next\r\n");
        QCOMPARE(readAll(path + ".1"), QByteArray("copy one"));
        QCOMPARE(readAll(path + ".2"), QByteArray("copy two"));
        return;
    }
    // Copy 1 moved over copy 2 first, then the log became copy 1.
    QCOMPARE(readAll(path), QByteArray("next\r\n"));
    QCOMPARE(readAll(path + ".1"), old);
    QCOMPARE(readAll(path + ".2"), copy1Exists ? QByteArray("copy one") : QByteArray("copy two"));
}

void TestLogging::rotationReplacesOldestCopy()
{
    const QString path = m_home->path() + "/kv.log";
    // Two rotations in a row: copy 2 ends up with the first oversized file, copy 1 with the
    // second, and no third copy is made.
    writeFile(path, QByteArray(int(Logging::kMaxLogFileSize) + 1, 'A'));
    Logging::appendLine(path, QStringLiteral("first"));
    writeFile(path, QByteArray(int(Logging::kMaxLogFileSize) + 1, 'B'));
    Logging::appendLine(path, QStringLiteral("second"));

    QCOMPARE(readAll(path), QByteArray("second\r\n"));
    QVERIFY(readAll(path + ".1").startsWith('B'));
    QVERIFY(readAll(path + ".2").startsWith('A'));
    QVERIFY(!QFileInfo::exists(path + ".3"));
}

// Enough lines from several threads to rotate once mid-run: every line must
// arrive exactly once, whole, in the file or its copy.
void TestLogging::concurrentLoggingKeepsEveryLine()
{
    const int threads = 8;
    const int perThread = 4000;
    // 8 threads of 4000 lines each, 32000 lines in all.
    const QString padding(120, QLatin1Char('x'));  // ~200-byte lines, ~6.4 MB in all

    Logging::prepareLogFile();
    StderrCapture capture(m_home->path() + "/stderr.txt");
    ProgramHandler handler;
    QVector<QThread*> workers;
    for (int t = 0; t < threads; ++t) {
        // Each thread captures its number and the padding by value; thread and index in the text
        // make every line unique and traceable.
        workers.append(QThread::create([t, padding] {
            for (int i = 0; i < perThread; ++i)
                qInfo().noquote() << QStringLiteral("thread %1 line %2 %3").arg(t).arg(i).arg(padding);
        }));
    }
    for (QThread* worker : workers)
        worker->start();
    for (QThread* worker : workers) {
        // Each thread may take up to two minutes before the wait counts as a failure.
        QVERIFY(worker->wait(120000));
        delete worker;
    }
    handler.restore();
    capture.finish();

    const QString path = Logging::logFilePath();
    QVERIFY2(QFileInfo::exists(path + ".1"), "the run should have rotated once");
    QVERIFY(!QFileInfo::exists(path + ".2"));
    // A whole line is stamp, info tag with two blanks, source, signature, then the message and the
    // CR left by splitting on LF; a torn or interleaved line fails to match.
    const QRegularExpression whole(
        QStringLiteral("^\\[[^\\]]+\\] -I-  .+<<.+>>: thread (\\d+) line (\\d+) x{120}\\r$"));
    QSet<QString> seen;
    int total = 0;
    // The rotated copy holds the earlier lines and the log the later ones, so both are read.
    for (const QString& file : {path + ".1", path}) {
        const QList<QByteArray> lines = readAll(file).split('\n');
        QVERIFY(lines.last().isEmpty());
        for (int n = 0; n + 1 < lines.size(); ++n) {
            const QRegularExpressionMatch match = whole.match(QString::fromLocal8Bit(lines[n]));
            QVERIFY2(match.hasMatch(), lines[n].left(120).constData());
            seen.insert(match.captured(1) + ':' + match.captured(2));
            ++total;
        }
    }
    // The total proves no line was doubled or lost, and the set size proves every thread and index
    // pair arrived: 8 × 4000 = 32000 distinct entries.
    QCOMPARE(total, threads * perThread);
    QCOMPARE(seen.size(), threads * perThread);
}

// Several threads find the same oversized file at the same moment: exactly
// one of them rotates it, and every line lands in the new file.
void TestLogging::concurrentLinesRotateOnce()
{
    const int threads = 8;
    const QString path = m_home->path() + "/kv.log";
    // Ten rounds make a real collision between the threads more likely.
    for (int round = 0; round < 10; ++round) {
        writeFile(path, QByteArray(int(Logging::kMaxLogFileSize) + 1, 'A'));
        QFile::remove(path + ".1");
        QFile::remove(path + ".2");

        // Threads spin on go until all of them are started, so their appends begin together; the
        // release store pairs with each acquire load.
        QAtomicInt go(0);
        QVector<QThread*> workers;
        for (int t = 0; t < threads; ++t) {
            workers.append(QThread::create([&go, path, t] {
                while (!go.loadAcquire())
                    QThread::yieldCurrentThread();
                Logging::appendLine(path, QStringLiteral("line %1").arg(t));
            }));
            workers.last()->start();
        }
        go.storeRelease(1);
        for (QThread* worker : workers) {
            QVERIFY(worker->wait(10000));
            delete worker;
        }

        // Copy 1 is still the oversized file with no line added, so it was rotated exactly once
        // and all eight lines went to the new file.
        QCOMPARE(QFileInfo(path + ".1").size(), Logging::kMaxLogFileSize + 1);
        QVERIFY(!QFileInfo::exists(path + ".2"));
        QCOMPARE(readAll(path).count("\r\n"), threads);
    }
}

QTEST_GUILESS_MAIN(TestLogging)
#include "test_logging.moc"
