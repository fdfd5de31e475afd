// oriactl's commands against simulated bars: every command, its failure
// paths and its exit statuses.
#include "tests/cli/oriactlrun.h"
#include "cli/oriactllanguage.h"
#include "cli/simulatorbridge.h"
#include "device/barsettings.h"
#include "platform/sim/bar/simbar.h"
#include "tests/device/simfixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <cerrno>

namespace {

// The desk's bars are of product family 1.
constexpr int kFamily = 1;

using Result = OriactlResult;


// Splits on single spaces and drops empty parts, so no argument can hold a space; tests needing
// one build the list by hand or use QProcess::splitCommand.
QStringList args(const char* line)
{
    return QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

}  // namespace

// Each test gets a fresh SimDesk from init() and loses it in cleanup(), so a bar's settings never
// carry over between tests or data rows.
class TestOriactl : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listShowsOnlyTheBarsWithWhatTellsThemApart();
    void linesStayEnglishInAChineseProgram();
    void showReadsEverySetting();
    void setAppliesPairsInOrder();
    void setFailures_data();
    void setFailures();
    void barSelection_data();
    void barSelection();
    void presetSavesAndLoads();
    void resetNeedsConfirmation();
    void usageErrors_data();
    void usageErrors();
    void executableRunsOnSimulatedBars();
    void localeChoosesOneLanguage_data();
    void localeChoosesOneLanguage();
    void checkWordsSystemErrorsInItsLanguage();
    void simulatorWindowAnswersInTheAskersLanguage_data();
    void simulatorWindowAnswersInTheAskersLanguage();

private:
    // oriactl in this process, on the desk's bars.
    Result run(const QStringList& arguments, bool onTerminal = false)
    {
        // Runs oriactl in this process on the desk's platform, with the desk's product family.
        return runInProcess(arguments, m_desk->platform, kFamily, onTerminal);
    }
    SimSystem& system() { return m_desk->system(); }
    std::shared_ptr<simbar::SimBar> firstBar() { return system().bar(m_desk->bar); }
    QString firstIndex() { return QString::number(m_firstIndex); }

    // Owns the simulated desk; it is replaced before each test and destroyed after it.
    std::unique_ptr<SimDesk> m_desk;
    // The index oriactl itself gives the first bar, read in init(); -1 until then.
    int m_firstIndex = -1;
};

void TestOriactl::init()
{
    m_desk = std::make_unique<SimDesk>();
    // Only the first bar takes part unless a test plugs the second back in.
    system().unplug(m_desk->secondBar);
    // The index comes from oriactl's own listing rather than being assumed, so tests name the
    // first bar exactly as oriactl numbers it.
    const Result listed = run(args("list --json"));
    m_firstIndex = QJsonDocument::fromJson(listed.out.toUtf8()).array().at(0)[QStringLiteral("index")].toInt();
}

void TestOriactl::cleanup()
{
    m_desk.reset();
}

void TestOriactl::listShowsOnlyTheBarsWithWhatTellsThemApart()
{
    // Gives the first bar a firmware version the listing can be checked against.
    firstBar()->setFirmwareVersion({2, 1, 7});
    // Both bars take part here so that the listing has to tell them apart.
    system().replug(m_desk->secondBar);
    const Result result = run(args("list --json"));
    QCOMPARE(result.status, 0);
    const QJsonArray bars = QJsonDocument::fromJson(result.out.toUtf8()).array();
    // The microphone and the other makers' cameras are left out.
    QCOMPARE(bars.size(), 2);
    const QJsonObject first = bars.at(0).toObject();
    const QJsonObject second = bars.at(1).toObject();
    // The two bars report the same name, so only the port and the serial number separate them.
    QCOMPARE(first[QStringLiteral("name")].toString(), second[QStringLiteral("name")].toString());
    // The USB port each is plugged into, and the serial number where the bar has one.
    QCOMPARE(first[QStringLiteral("port")].toString(), m_desk->portOf(m_desk->bar));
    QCOMPARE(second[QStringLiteral("port")].toString(), m_desk->portOf(m_desk->secondBar));
    QVERIFY(first[QStringLiteral("port")].toString() != second[QStringLiteral("port")].toString());
    QCOMPARE(first[QStringLiteral("serial")].toString(), m_desk->serialOf(m_desk->bar));
    QVERIFY(!first[QStringLiteral("serial")].toString().isEmpty());
    // A bar without a serial number still has the key, with an empty string as its value.
    QVERIFY(second.contains(QStringLiteral("serial")));
    QCOMPARE(second[QStringLiteral("serial")].toString(), QString());
    QVERIFY(first[QStringLiteral("firmware")].toString().contains(QStringLiteral("2.1.7")));
    QVERIFY(!first[QStringLiteral("audio")].toString().isEmpty());
    QVERIFY(!first[QStringLiteral("model")].toString().isEmpty());

    // In text form there is one line per bar, ending with its port and, only where the bar has
    // one, its serial number.
    const Result text = run(args("list"));
    const QStringList lines = text.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).endsWith(QStringLiteral("  USB port %1, serial number %2")
                                      .arg(m_desk->portOf(m_desk->bar), m_desk->serialOf(m_desk->bar))),
             qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).endsWith(QStringLiteral("  USB port %1").arg(m_desk->portOf(m_desk->secondBar))),
             qPrintable(lines.at(1)));
}

// Run by oria-sim for its Simulator (oriactl --sim-window), oriactl shares
// a process whose interface may be Chinese: its lines keep oriactl's own
// language (the asking oriactl's locale), here English.
void TestOriactl::linesStayEnglishInAChineseProgram()
{
    // With two bars, the set below fails and writes its error line, so err is checked too.
    system().replug(m_desk->secondBar);
    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral(ORIA_BIN_DIR "/zh_tr.qm")));
    // The translator is installed only around the two runs and removed before any check, so later
    // tests run without it.
    QCoreApplication::installTranslator(&chinese);
    const Result listed = run(args("list"));
    const Result ambiguous = run(args("set mirror on"));  // two bars: one must be named
    QCoreApplication::removeTranslator(&chinese);
    for (const QString& text : {listed.out, ambiguous.err}) {
        QVERIFY(!text.isEmpty());
        // Any character at or above 0x80 fails the test: the lines must be plain ASCII.
        for (const QChar c : text)
            QVERIFY2(c.unicode() < 0x80, qPrintable(text));
    }
    QVERIFY(listed.out.contains(QStringLiteral("USB port")));
    QVERIFY(ambiguous.err.contains(QStringLiteral("USB port")));
}

void TestOriactl::showReadsEverySetting()
{
    QCOMPARE(run(args("set mirror on zoom 250")).status, 0);
    const Result json = run(args("show --json"));
    QCOMPARE(json.status, 0);
    const QJsonObject settings = QJsonDocument::fromJson(json.out.toUtf8()).object();
    // show --json gives exactly this many settings; a missing or extra key fails here.
    QCOMPARE(settings.size(), 20);
    QCOMPARE(settings[QStringLiteral("mirror")].toInt(), 1);
    QCOMPARE(settings[QStringLiteral("zoom")].toInt(), 250);
    QCOMPARE(settings[QStringLiteral("anti-flicker")].toInt(), int(firstBar()->settings().antiFlicker));

    const Result text = run(args("show"));
    QVERIFY(text.out.contains(QStringLiteral("mirror: on\n")));
    // The bar's own anti-flicker value is shown by its label, not its number.
    QVERIFY(text.out.contains(QStringLiteral("anti-flicker: 50Hz\n")));
}

void TestOriactl::setAppliesPairsInOrder()
{
    // Built by hand because "Speaker Tracking" holds a space; tracking-mode is given twice, first
    // by its label and then by its number.
    const Result result = run(QStringList{QStringLiteral("set"), QStringLiteral("tracking-mode"),
                                          QStringLiteral("Speaker Tracking"), QStringLiteral("anti-flicker"),
                                          QStringLiteral("60hz"), QStringLiteral("brightness"), QStringLiteral("40"),
                                          QStringLiteral("contrast-auto"), QStringLiteral("on"),
                                          QStringLiteral("tracking-mode"), QStringLiteral("1")});
    QVERIFY2(result.err.isEmpty(), qPrintable(result.err));
    QCOMPARE(result.status, 0);
    const simbar::BarSettings settings = firstBar()->settings();
    QCOMPARE(int(settings.trackingMode), 1);  // the later pair wins
    // The lower-case "60hz" is accepted and stored as 2.
    QCOMPARE(int(settings.antiFlicker), 2);
    QCOMPARE(firstBar()->propertyValue(simbar::CameraProperty::Brightness), 40);
    const QJsonObject shown = QJsonDocument::fromJson(run(args("show --json")).out.toUtf8()).object();
    // Setting contrast-auto leaves brightness-auto untouched even though brightness itself was
    // set.
    QCOMPARE(shown[QStringLiteral("contrast-auto")].toInt(), 1);
    QCOMPARE(shown[QStringLiteral("brightness-auto")].toInt(), 0);

    // HD mode restarts the bar: sent last, nothing read back.
    const Result hd = run(args("set mirror on hd on"));
    QCOMPARE(hd.status, 0);
    // The output tells the user the bar restarts.
    QVERIFY(hd.out.contains(QStringLiteral("restarts")));
    QCOMPARE(int(firstBar()->settings().hdMode), 1);
}

void TestOriactl::setFailures_data()
{
    QTest::addColumn<int>("fault");  // 0 none, 1 failing transfers, 2 bar gone after opening
    QTest::addColumn<QString>("pairs");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // In range, between two of the zoom's steps: the bar takes the step below.
    QTest::newRow("read-back differs") << 0 << "zoom 105" << 1 << "zoom set to 105 reads back 100";
    // Every transfer fails, so the error names the bar it happened on.
    QTest::newRow("bar refuses") << 1 << "mirror on" << 1 << "on bar";
    // A range the bar does not tell checks nothing: the value is not sent unchecked.
    QTest::newRow("range unreadable") << 1 << "zoom 200" << 1 << "cannot read the range of zoom, nothing was sent";
    QTest::newRow("bar gone midway") << 2 << "mirror on" << 1 << "on bar";
}

void TestOriactl::setFailures()
{
    QFETCH(int, fault);
    QFETCH(QString, pairs);
    QFETCH(int, status);
    QFETCH(QString, message);
    // A failure count far above what one command sends, so transfers keep failing for the whole
    // run.
    if (fault == 1)
        firstBar()->failNextTransfers(1000, status::GeneralFailure);
    if (fault == 2)
        firstBar()->vanishAfterTransfers(1);  // opening sends nothing: gone after the set, before its read-back
    // The pairs are split on single spaces, so no value in these rows holds one.
    const Result result = run(QStringList{QStringLiteral("set")} + pairs.split(QLatin1Char(' ')));
    QCOMPARE(result.status, status);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    // One line saying what failed and on which bar.
    QCOMPARE(result.err.count(QLatin1Char('\n')), 1);
    // The port is followed by a comma because the first bar also has a serial number, which is
    // named after it.
    QVERIFY(result.err.contains(QStringLiteral("USB port %1,").arg(m_desk->portOf(m_desk->bar))));
}

void TestOriactl::barSelection_data()
{
    QTest::addColumn<QString>("plugged");  // "one", "two", or "numeric serial": a third bar whose serial is the first's index
    // FIRST, SECOND: a bar's index; FIRSTPORT, SECONDPORT: its port path; FIRSTSERIAL: the first's serial
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("chosen");  // the bar that is set: "first", "second" or "" (none)
    QTest::newRow("one bar, left out") << "one" << "" << 0 << "first";
    QTest::newRow("by index") << "two" << "FIRST" << 0 << "first";
    QTest::newRow("by index, second") << "two" << "SECOND" << 0 << "second";
    QTest::newRow("by port path") << "two" << "FIRSTPORT" << 0 << "first";
    QTest::newRow("by port path, second") << "two" << "SECONDPORT" << 0 << "second";
    QTest::newRow("by serial") << "two" << "FIRSTSERIAL" << 0 << "first";
    // A serial number matches whatever its letter case.
    QTest::newRow("by serial, other case") << "two" << "firstserial" << 0 << "first";
    QTest::newRow("two bars, left out") << "two" << "" << 2 << "";
    // A name both bars share picks neither and gives the ambiguity status 2.
    QTest::newRow("two bars, one name") << "two" << "Velquarin Oria KX10" << 2 << "";
    // The third bar's serial number equals the first bar's index, so that argument matches two
    // bars and is ambiguous.
    QTest::newRow("index of one, serial of another") << "numeric serial" << "FIRST" << 2 << "";
    QTest::newRow("no such index") << "two" << "42" << 3 << "";
    QTest::newRow("no such name") << "one" << "Boardroom" << 3 << "";
    QTest::newRow("no such port path") << "two" << "9-9.9" << 3 << "";
    // A prefix of a port path matches nothing: ports are compared whole.
    QTest::newRow("part of a port path") << "two" << "1-" << 3 << "";
    QTest::newRow("no such serial") << "two" << "VQ99999999" << 3 << "";
}

void TestOriactl::barSelection()
{
    QFETCH(QString, plugged);
    QFETCH(QString, bar);
    QFETCH(int, status);
    QFETCH(QString, chosen);
    // Every row other than "one" has the second bar plugged back in.
    if (plugged != QLatin1String("one"))
        system().replug(m_desk->secondBar);
    if (plugged == QLatin1String("numeric serial")) {
        // A third bar of the same family whose serial number is the first bar's index, as the
        // "numeric serial" row needs.
        SimSystem::DeviceDescription third = SimSystem::videoBarDescription(kFamily);
        third.serialNumber = firstIndex();
        system().plugDevice(third);
    }
    const QJsonArray listed = QJsonDocument::fromJson(run(args("list --json")).out.toUtf8()).array();
    // The second entry of the listing gives the index that SECOND stands for.
    const QString secondIndex = QString::number(listed.at(1)[QStringLiteral("index")].toInt());
    // The placeholders of the bar column become the real index, port or serial number of this run.
    if (bar == QLatin1String("FIRST"))
        bar = firstIndex();
    else if (bar == QLatin1String("SECOND"))
        bar = secondIndex;
    else if (bar == QLatin1String("FIRSTPORT"))
        bar = m_desk->portOf(m_desk->bar);
    else if (bar == QLatin1String("SECONDPORT"))
        bar = m_desk->portOf(m_desk->secondBar);
    else if (bar == QLatin1String("FIRSTSERIAL"))
        bar = m_desk->serialOf(m_desk->bar);
    else if (bar == QLatin1String("firstserial"))
        bar = m_desk->serialOf(m_desk->bar).toLower();
    QStringList arguments{QStringLiteral("set")};
    // An empty bar column leaves the bar out, so oriactl must choose one on its own.
    if (!bar.isEmpty())
        arguments << bar;
    const Result result = run(arguments << QStringLiteral("mirror") << QStringLiteral("on"));
    QCOMPARE(result.status, status);
    // Both bars are checked, so setting the wrong bar or both fails; on any failure neither may
    // change.
    QCOMPARE(int(firstBar()->settings().mirror), chosen == QLatin1String("first") ? 1 : 0);
    QCOMPARE(int(system().bar(m_desk->secondBar)->settings().mirror), chosen == QLatin1String("second") ? 1 : 0);
    // With the numeric serial, the candidates are the first and the third bar, so the second bar's
    // port need not appear in the error.
    if (status == 2) {
        // One line listing the candidates, each with its port (and serial).
        QCOMPARE(result.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(result.err.contains(QStringLiteral("USB port %1").arg(m_desk->portOf(m_desk->secondBar)))
                     || plugged == QLatin1String("numeric serial"),
                 qPrintable(result.err));
        QVERIFY2(result.err.contains(QStringLiteral("USB port %1, serial number %2")
                                         .arg(m_desk->portOf(m_desk->bar), m_desk->serialOf(m_desk->bar))),
                 qPrintable(result.err));
    }
    // The third bar appears among the candidates, its serial number (the first's index) closing
    // its parentheses.
    if (plugged == QLatin1String("numeric serial") && status == 2)
        QVERIFY2(result.err.contains(QStringLiteral("serial number %1)").arg(firstIndex())), qPrintable(result.err));
}

void TestOriactl::presetSavesAndLoads()
{
    QCOMPARE(run(args("set pan 20 tilt -10")).status, 0);
    // The preset is saved with the bar named by its index, then loaded below without one, which
    // works because only one bar is plugged in.
    QCOMPARE(run(QStringList{QStringLiteral("preset"), firstIndex(), QStringLiteral("save"), QStringLiteral("2")}).status,
             0);
    QCOMPARE(run(args("set pan 0 tilt 0")).status, 0);
    QCOMPARE(run(args("preset load 2")).status, 0);
    QCOMPARE(firstBar()->propertyValue(simbar::CameraProperty::Pan), 20);
    QCOMPARE(firstBar()->propertyValue(simbar::CameraProperty::Tilt), -10);

    // Loading a preset when every transfer fails ends with status 1, the status of a failing bar
    // rather than of a usage error.
    firstBar()->failNextTransfers(1000, status::GeneralFailure);
    QCOMPARE(run(args("preset load 1")).status, 1);
}

void TestOriactl::resetNeedsConfirmation()
{
    QCOMPARE(run(args("set mirror on")).status, 0);
    // Without --yes, reset refuses with status 2, points to --yes and leaves the mirror on.
    const Result refused = run(args("reset"));
    QCOMPARE(refused.status, 2);
    QVERIFY(refused.err.contains(QStringLiteral("--yes")));
    QCOMPARE(int(firstBar()->settings().mirror), 1);

    // With --yes, the mirror returns to off.
    QCOMPARE(run(args("reset --yes")).status, 0);
    QCOMPARE(int(firstBar()->settings().mirror), 0);
}

void TestOriactl::usageErrors_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");  // part of the error line
    QTest::newRow("no command") << "" << 2 << "";
    QTest::newRow("unknown command") << "frobnicate" << 2 << "";
    // splitCommand keeps the quoted words together as one argument, which is then no known
    // command.
    QTest::newRow("a help entry as one argument") << "\"profile list\"" << 2 << "unknown command";
    QTest::newRow("unknown option") << "list --colour" << 2 << "";
    QTest::newRow("unknown setting") << "set volume 3" << 2 << "";
    QTest::newRow("bad value") << "set mirror sideways" << 2 << "";
    // The trailing hd has no value, so the set is refused whole.
    QTest::newRow("pair incomplete") << "set 0 mirror on hd" << 2 << "";
    QTest::newRow("hd not last") << "set hd on mirror on" << 2 << "";
    // Only slot 3 is refused here, while presetSavesAndLoads saves to slot 2.
    QTest::newRow("bad preset") << "preset save 3" << 2 << "";
    // Values are checked against what the bar takes before any is sent.
    QTest::newRow("number of no choice") << "set mirror 7 tracking-mode 255" << 2 << "mirror takes one of 0 (off), 1 (on), not 7";
    // A good pair before the bad one is not sent either, as the mirror check at the end of
    // usageErrors shows.
    QTest::newRow("choice after a good pair") << "set mirror on tracking-mode 255" << 2 << "tracking-mode takes one of";
    QTest::newRow("auto mode") << "set mirror on brightness-auto 9" << 2 << "brightness-auto takes one of";
    // The largest int is reported as given, against the range the bar reports.
    QTest::newRow("beyond the bar's range") << "set mirror on brightness 2147483647" << 2
                                            << "brightness takes 0 to 255 on this bar, not 2147483647";
    QTest::newRow("below the bar's range") << "set mirror on brightness -1" << 2 << "brightness takes 0 to 255";
    QTest::newRow("last value missing") << "set mirror on contrast" << 2 << "contrast needs a value";
    // The package file is checked before anything reaches the bar.
    QTest::newRow("no such package") << "upgrade /nonexistent.zip" << 2 << "no package file \"/nonexistent.zip\"";
    QTest::newRow("package is a folder") << "upgrade /tmp" << 2 << "the package \"/tmp\" is not a regular file";
    QTest::newRow("no such package to recover") << "recover /nonexistent.zip" << 2 << "no package file";
    // Help exits with 0 and prints its text to out.
    QTest::newRow("help") << "--help" << 0 << "";
    QTest::newRow("command help") << "set --help" << 0 << "";
}

void TestOriactl::usageErrors()
{
    QFETCH(QString, line);
    QFETCH(int, status);
    QFETCH(QString, message);
    // QProcess::splitCommand honours quotes, which args() does not.
    const Result result = run(QProcess::splitCommand(line));
    QCOMPARE(result.status, status);
    // Help must print its usage; any other row writes exactly one error line.
    if (status == 0)
        QVERIFY(result.out.contains(QStringLiteral("Usage")));
    else
        QCOMPARE(result.err.count(QLatin1Char('\n')), 1);
    // An empty message matches any err, since QString::contains of an empty string is true.
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    // Nothing was sent.
    QCOMPARE(int(firstBar()->settings().mirror), 0);
}

void TestOriactl::executableRunsOnSimulatedBars()
{
    // The real executable runs in a child process whose HOME is a temporary folder, so its log is
    // written there and can be checked.
    QTemporaryDir home;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    process.setProcessEnvironment(environment);
    // Each bar of --simulate is a name with an optional @serial number; the listing shows them on
    // ports 1-1 and 1-2 in the order given.
    process.start(QStringLiteral(ORIACTL_PATH), {QStringLiteral("--simulate=Room A KV05@QX0815,Room B KV05"),
                                                 QStringLiteral("list"), QStringLiteral("--json")});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 0);
    const QJsonArray bars = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    QCOMPARE(bars.size(), 2);
    QCOMPARE(bars.at(0)[QStringLiteral("name")].toString(), QStringLiteral("Room A KV05"));
    QCOMPARE(bars.at(0)[QStringLiteral("serial")].toString(), QStringLiteral("QX0815"));
    QCOMPARE(bars.at(0)[QStringLiteral("port")].toString(), QStringLiteral("1-1"));
    QCOMPARE(bars.at(1)[QStringLiteral("name")].toString(), QStringLiteral("Room B KV05"));
    QCOMPARE(bars.at(1)[QStringLiteral("serial")].toString(), QString());
    QCOMPARE(bars.at(1)[QStringLiteral("port")].toString(), QStringLiteral("1-2"));
    // The details go to the user's log, not the terminal.
    QVERIFY(process.readAllStandardError().isEmpty());
    QVERIFY(QFileInfo(home.filePath(QStringLiteral(".kv/kv.log"))).size() > 0);

    // With only Room B simulated, naming Room A matches no bar: status 3 and exactly this one
    // line.
    process.start(QStringLiteral(ORIACTL_PATH), {QStringLiteral("--simulate=Room B KV05"), QStringLiteral("show"),
                                                 QStringLiteral("Room A KV05")});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 3);
    QCOMPARE(process.readAllStandardError(), QByteArray("oriactl: no bar matches \"Room A KV05\"\n"));

    // Two bars of one name: the name is ambiguous, the serial number and the port are not.
    const QString twoBars = QStringLiteral("--simulate=Room KV05@QX0815,Room KV05");
    // Both bars share the name, so status 2 and the error line lists each with its index, port and
    // serial number, if any.
    process.start(QStringLiteral(ORIACTL_PATH), {twoBars, QStringLiteral("show"), QStringLiteral("Room KV05")});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(process.readAllStandardError(),
             QByteArray("oriactl: \"Room KV05\" names several bars: 0 \"Room KV05\" (USB port 1-1, serial number "
                        "QX0815), 1 \"Room KV05\" (USB port 1-2)\n"));
    // The serial number and the port path each pick a single bar.
    for (const QString& bar : {QStringLiteral("QX0815"), QStringLiteral("1-2")}) {
        process.start(QStringLiteral(ORIACTL_PATH), {twoBars, QStringLiteral("show"), bar});
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(process.readAllStandardOutput().contains("mirror: off\n"));
    }
}

namespace {

// True for the Unicode range 0x3000 to 0x9fff, which holds the CJK punctuation and unified
// ideographs, and for the halfwidth and fullwidth forms at 0xff00 to 0xffef.
bool isChinese(QChar c)
{
    return (c.unicode() >= 0x3000 && c.unicode() <= 0x9fff) || (c.unicode() >= 0xff00 && c.unicode() <= 0xffef);
}

// Writes the text to the path as it stands, replacing any earlier content.
void writeFile(const QString& path, const char* text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Words a Chinese line may hold: what users type (commands, setting names,
// their choices), program and module names, and the fixtures' bar and
// profile names.
QSet<QString> machineWords()
{
    // Setting names are split at their hyphens and choice labels are lowered and split at spaces,
    // so each part counts on its own; all the words are in lower case, as proseWord compares them.
    QSet<QString> words;
    for (const QString& name : BarSettings::names())
        for (const QString& part : name.split(QLatin1Char('-')))
            words.insert(part);
    for (const BarSetting& setting : BarSettings::all())
        for (const ControlOption& choice : setting.choices)
            for (const QString& part : choice.label.toLower().split(QLatin1Char(' ')))
                words.insert(part);
    for (const char* word : {"list", "show", "set", "preset", "save", "load", "reset", "upgrade", "recover", "check",
                             "profile", "apply", "delete", "auto", "watch", "oriactl", "oria", "sim", "udev",
                             "uvcvideo", "usb", "storage", "sg", "errno", "ctrl", "mib", "zip", "room", "kv05", "pipewire",
                             "velquarin", "microphone", "far", "root", "setfacl"})
        words.insert(QString::fromLatin1(word));
    return words;
}

// An English word of prose in the line: one that is no machine word, path,
// option, name with a number, placeholder (BAR, NAME) or quoted input.
QString proseWord(QString line, const QSet<QString>& machine)
{
    // Quoted spans, in straight or curly quotes, are removed first, so user input echoed back in
    // English is not taken for prose.
    line.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\u201c[^\u201d]*\u201d")));
    for (const QString& token : line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        // Paths, options, names with numbers (nodes such as sim-video-1,
        // ports, 50Hz) and fields of a command (setfacl's u:USER:rw).
        if (token.contains(QLatin1Char('/')) || token.contains(QLatin1Char('=')) || token.startsWith(QLatin1Char('-'))
            || token.contains(QRegularExpression(QStringLiteral("\\d|\\w:\\w"))))
            continue;
        // Runs of letters and digits that hold at least one letter: a word is found inside
        // punctuation, so "mirror:" yields "mirror".
        QRegularExpressionMatchIterator words = QRegularExpression(QStringLiteral("[A-Za-z0-9]*[A-Za-z][A-Za-z0-9]*")).globalMatch(token);
        while (words.hasNext()) {
            const QString word = words.next().captured();
            // Single letters, all-capital words such as USB or BAR, and machine words are passed
            // over; in "mirror: off", "mirror" is a setting name and is skipped.
            if (word.size() > 1 && word != word.toUpper() && !machine.contains(word.toLower()))
                return word;
        }
    }
    // No English prose word was found on the line.
    return QString();
}

}  // namespace

// The locale, read as gettext reads it, chooses oriactl's language; every
// line of every command is wholly in it.
void TestOriactl::localeChoosesOneLanguage_data()
{
    QTest::addColumn<QStringList>("locale");  // NAME=VALUE; the others unset
    QTest::addColumn<bool>("chinese");
    QTest::newRow("none") << QStringList() << false;
    QTest::newRow("LANG Chinese") << QStringList{"LANG=zh_CN.UTF-8"} << true;
    QTest::newRow("LANG Taiwanese Chinese") << QStringList{"LANG=zh_TW.UTF-8"} << true;
    QTest::newRow("LANG English") << QStringList{"LANG=en_GB.UTF-8"} << false;
    // LC_ALL=C wins over a Chinese LANG.
    QTest::newRow("LC_ALL=C over LANG Chinese") << QStringList{"LANG=zh_CN.UTF-8", "LC_ALL=C"} << false;
    QTest::newRow("LC_MESSAGES Chinese over LANG English") << QStringList{"LANG=en_US.UTF-8", "LC_MESSAGES=zh_CN.UTF-8"}
                                                           << true;
    QTest::newRow("LANGUAGE Chinese over LANG English") << QStringList{"LANG=en_US.UTF-8", "LANGUAGE=zh_CN"} << true;
    // LANGUAGE is a list and its first entry, English here, decides.
    QTest::newRow("LANGUAGE English over LANG Chinese") << QStringList{"LANG=zh_CN.UTF-8", "LANGUAGE=en_US:zh_CN"}
                                                        << false;
    // LC_ALL=C makes LANGUAGE be ignored, while LANG=C.UTF-8 in the next row does not.
    QTest::newRow("LANGUAGE Chinese, LC_ALL=C") << QStringList{"LANGUAGE=zh_CN", "LC_ALL=C"} << false;
    QTest::newRow("LANGUAGE Chinese, LANG=C.UTF-8") << QStringList{"LANGUAGE=zh_CN", "LANG=C.UTF-8"} << true;
    QTest::newRow("LANGUAGE Chinese alone") << QStringList{"LANGUAGE=zh_CN"} << true;
}

void TestOriactl::localeChoosesOneLanguage()
{
    QFETCH(QStringList, locale);
    QFETCH(bool, chinese);
    QTemporaryDir home;
    // What the layers below oriactl word: bar 0's profile file is damaged;
    // bar 1's holds a profile the bar keeps otherwise (its zoom takes steps
    // of 10) and one out of its range; the package is no zip; the lock
    // folder of the upgrade is open to others.
    const QDir profiles(home.filePath(QStringLiteral(".config/velquarin-oria/profiles")));
    QVERIFY(profiles.mkpath(QStringLiteral(".")));
    // Named after bar 0's serial number, and the file below after bar 1's port and its name with
    // the space percent-encoded.
    writeFile(profiles.filePath(QStringLiteral("serial-QX0815.json")),
              R"({"format": "velquarin-oria bar profiles", "version": 1, )");
    writeFile(profiles.filePath(QStringLiteral("port-1-2-Room%20KV05.json")),
              R"({"format": "velquarin-oria bar profiles", "version": 1,
                  "bar": {"model": "Room KV05", "serial": "", "port": "1-2"},
                  "profiles": [{"name": "", "settings": {"zoom": 105}},
                               {"name": "far", "settings": {"zoom": 99999}}]})");
    writeFile(home.filePath(QStringLiteral("package.zip")), "not a zip archive");
    const QString runtime = home.filePath(QStringLiteral("run"));
    const QString openRuntime = home.filePath(QStringLiteral("open-run"));
    QVERIFY(QDir(runtime).mkpath(QStringLiteral(".")));
    QVERIFY(QDir(openRuntime).mkpath(QStringLiteral("velquarin-oria")));
    QVERIFY(QFile::setPermissions(openRuntime + QStringLiteral("/velquarin-oria"),
                                  QFileDevice::Permissions(0x7777)));  // rwx for all
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The locale variables and XDG_CONFIG_HOME are removed, so only the row's settings apply and
    // the profiles are read from HOME/.config.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "XDG_CONFIG_HOME"})
        environment.remove(QString::fromLatin1(name));
    // Each setting is split at its first '=' into a name and a value.
    for (const QString& setting : locale)
        environment.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    environment.insert(QStringLiteral("HOME"), home.path());
    const QSet<QString> machine = machineWords();
    // Two bars of one name: the ambiguous one lists both with their ports.
    const QString bars = QStringLiteral("--simulate=Room KV05@QX0815,Room KV05");
    // The same upgrade runs twice, with a private runtime folder and then with the one open to
    // others.
    const QString upgrade = QStringLiteral("--yes upgrade 0 ") + home.filePath(QStringLiteral("package.zip"));
    struct Command {
        QString line;
        QString runtime;
    };
    QVector<Command> commands;
    // Each command yields output in a different path: listing, reading, an ambiguous set, unknown
    // setting, bad value, bad preset slot, unknown command and option, help, the check, and the
    // profile commands on the prepared files.
    for (const char* line : {"list", "show 0", "set mirror on", "set 1 volume 3", "set 1 mirror 7", "preset 1 save 3",
                             "frobnicate", "list --colour", "--help", "profile --help", "check", "profile save 0",
                             "profile list", "profile show 0", "profile apply 1", "profile apply 1 far",
                             "profile save 1 kept"})
        commands.append({QLatin1String(line), runtime});
    commands.append({upgrade, runtime});
    commands.append({upgrade, openRuntime});
    QString all;
    for (const Command& command : commands) {
        const QByteArray line = command.line.toUtf8();
        // Each command runs with its own runtime folder.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), command.runtime);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(ORIACTL_PATH), QStringList{bars} + args(line.constData()));
        QVERIFY(process.waitForFinished(20000));
        // Standard output and standard error are read together, since both must be in one
        // language.
        QString output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        // Qt's own warning where the system lacks the locale asked for (a
        // fresh Debian 13 has only C.UTF-8) is no line of oriactl's.
        static const QRegularExpression qtLocaleWarning(
            QStringLiteral("Detected locale \"[^\n]*which is not UTF-8\\.\n(?:.*\\n)*?.*for more information\\.\n?"));
        output.remove(qtLocaleWarning);
        // Every command must print something, or it would pass the language check without testing
        // anything.
        QVERIFY2(!output.isEmpty(), line.constData());
        all += output;
        // In Chinese no line may hold an English prose word; otherwise no line may hold a Chinese
        // character.
        for (const QString& text : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (chinese) {
                const QString word = proseWord(text, machine);
                QVERIFY2(word.isEmpty(), qPrintable(QStringLiteral("%1: \"%2\" in: %3").arg(command.line, word, text)));
            } else {
                QVERIFY2(std::none_of(text.begin(), text.end(), isChinese), qPrintable(text));
            }
        }
    }
    // Across all the output, Chinese appears exactly when the row expects it, which catches a
    // Chinese run that printed only machine words.
    QCOMPARE(std::any_of(all.begin(), all.end(), isChinese), chinese);
    // What users and scripts type and read stays as it is in both.
    QVERIFY(all.contains(QStringLiteral("anti-flicker: 50Hz\n")));
    QVERIFY(all.contains(QStringLiteral("USB ")));
    // The lower layers' lines were there to be read.
    for (const QString& shown : {QStringLiteral("serial-QX0815.json"), QStringLiteral("zoom 105"),
                                 QStringLiteral("99999"), QStringLiteral("0777")})
        QVERIFY2(all.contains(shown), qPrintable(shown));
}

// oriactl check in Chinese: the system's reason a node cannot be opened is
// worded in Chinese too.
void TestOriactl::checkWordsSystemErrorsInItsLanguage()
{
    // The bar is put into its boot loader, whose node cannot be opened, so check has a system
    // error to report.
    system().setBootLoadersUnopenable(true);
    system().enterBootLoader(m_desk->bar, simbar::BootStage::Rom);
    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral(ORIA_BIN_DIR "/zh_tr.qm")));
    // oriactl's own translator is set and then cleared, rather than one installed in the
    // application.
    OriactlLanguage::setTranslator(&chinese);
    const Result checked = run(args("check"));
    OriactlLanguage::setTranslator(nullptr);
    const QSet<QString> machine = machineWords();
    // The system's errno number stays in the line beside its Chinese wording.
    QVERIFY2(checked.out.contains(QStringLiteral("errno %1").arg(EACCES)), qPrintable(checked.out));
    for (const QString& text : checked.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString word = proseWord(text, machine);
        QVERIFY2(word.isEmpty(), qPrintable(QStringLiteral("\"%1\" in: %2").arg(word, text)));
    }
}

// oria-sim serves oriactl --sim-window in the window's language; the
// answer is in the language of the oriactl that asks.
void TestOriactl::simulatorWindowAnswersInTheAskersLanguage_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("Chinese oriactl") << "zh_CN.UTF-8" << true;
    // The "C" locale asks for English.
    QTest::newRow("English oriactl") << "C" << false;
}

void TestOriactl::simulatorWindowAnswersInTheAskersLanguage()
{
    QFETCH(QString, lang);
    QFETCH(bool, chinese);
    // With two bars, the set without a bar name is answered with an ambiguity error, as in
    // linesStayEnglishInAChineseProgram.
    system().replug(m_desk->secondBar);
    QTemporaryDir runtime;
    // The runtime folder is switched before the environment is copied below, so the server and the
    // oriactl child share the fresh folder; the old value is put back at the end.
    const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QTranslator window;  // the window's language is Chinese
    QVERIFY(window.load(QStringLiteral(ORIA_BIN_DIR "/zh_tr.qm")));
    // The whole process is made Chinese, as the window's; the answers must still follow the asking
    // oriactl's LANG.
    QCoreApplication::installTranslator(&window);
    SimulatorCommandServer server(m_desk->platform, kFamily);
    QVERIFY(server.listen());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"), lang);
    QString output;
    for (const char* line : {"--sim-window list", "--sim-window set mirror on"}) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(ORIACTL_PATH), args(line));
        // The answer comes from this process's event loop: it keeps running.
        for (int waited = 0; process.state() != QProcess::NotRunning && waited < 20000; waited += 20)
            QTest::qWait(20);
        output += QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    }
    QCoreApplication::removeTranslator(&window);
    qputenv("XDG_RUNTIME_DIR", runtimeBefore);
    // The listing's line for bar 0 starts with its index and two spaces, so the list answer
    // arrived.
    QVERIFY2(output.contains(QStringLiteral("0  ")), qPrintable(output));
    QCOMPARE(std::any_of(output.begin(), output.end(), isChinese), chinese);
    const QString place = chinese ? QStringLiteral("USB \u7aef\u53e3") : QStringLiteral("USB port");
    QVERIFY2(output.contains(place), qPrintable(output));
}

QTEST_GUILESS_MAIN(TestOriactl)
#include "test_oriactl.moc"
