// The upgrade script: its lines as read and normalised, and the runner
// against the simulated bar's boot loader, from the first command to the
// bar booting back with the package's firmware.
#include "packagefiles.h"
#include "recordingport.h"

#include "tests/logcapture.h"
#include "platform/sim/simmassstorage.h"
#include "platform/sim/simsystem.h"
#include "upgrade/packagepath.h"
#include "upgrade/scriptparser.h"
#include "upgrade/scriptplan.h"
#include "upgrade/scriptrunner.h"
#include "upgrade/scsitransport.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Turns the loader's record of the commands it got into a QStringList, so a QCOMPARE against a
// literal list prints both sides when they differ.
QStringList commandsOf(const simbar::BootLoader& loader)
{
    QStringList commands;
    for (const std::string& command : loader.commands()) commands << QString::fromStdString(command);
    return commands;
}

}  // namespace

// Each test sets up its own bar, either simulated through startBar or a recording port through
// startRecording, and builds a new ScriptRunner for each run; init and cleanup keep the package
// folder, the recorded pauses and the simulated parts from one test function or data row out of
// the next.
class TestScriptRunner : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lines_data();
    void lines();
    void normalised_data();
    void normalised();
    void parsed_data();
    void parsed();

    void packageRunsToTheEndAndTheBarBootsTheNewFirmware();
    void crlfScriptRunsLikeLfScript();
    void acceptedScripts_data();
    void acceptedScripts();
    void failingScripts_data();
    void failingScripts();
    void unansweredResetOrSaveenvEndsTheScript_data();
    void unansweredResetOrSaveenvEndsTheScript();
    void nothingToRunIsRefusedWithoutTransfers();
    void corruptedImageIsSentAgain();
    void emptyImageSendsOnlyHeaderAndStatus();
    void largeImageWaitsForTheFlashWrite();
    void recoveryFromTheBootRom();
    void nestedScriptBombIsRefusedAtOnce();
    void namesResolveInsideThePackageOnly_data();
    void namesResolveInsideThePackageOnly();
    void planExpandsNestedScripts();

private:
    // Builds a new simulated system with one bar held in the given boot stage, reachable through a
    // mass-storage port and a SCSI transport. The bar must answer the probe before any script is
    // run against it.
    void startBar(simbar::BootStage stage);
    // scripts/n1.txt runs n2, and so on to the last, n9, which sends
    // "setenv deep 1": n1 is the first level below the package's script.
    void writeNestedScripts();
    // A bar in u-Boot that records what it is sent and acknowledges it all.
    RecordingPort& startRecording();
    // Writes the text as the package's auto_update.txt and runs it with a new ScriptRunner. In
    // these tests it returns 0 when the script ends well and -1 when it is refused or fails.
    int run(const QByteArray& script);

    // Destroyed last in cleanup: the port, the loader and the bar id all come from it.
    std::unique_ptr<SimSystem> m_system;
    std::unique_ptr<SimMassStoragePort> m_port;
    std::unique_ptr<RecordingPort> m_recording;
    std::unique_ptr<ScsiTransport> m_transport;
    // Shared with the simulated system; the tests read from it the commands, images and raw image
    // it received and set its faults.
    std::shared_ptr<simbar::BootLoader> m_loader;
    int m_barId = 0;
    // Replaced in init, so each test and each data row writes into an empty folder.
    std::unique_ptr<QTemporaryDir> m_package;
    // Every pause the transports ask for, in order; tests count the values, for example two 500 ms
    // pauses and twenty 100 ms pauses.
    QVector<int> m_sleeps;
    // The transports' pauses: recorded, never waited.
    Pause m_pause{[this](int ms) { m_sleeps.append(ms); }};
};

// Runs before every test function and every data row, so files and pauses never carry over.
void TestScriptRunner::init()
{
    m_sleeps.clear();
    m_package = std::make_unique<QTemporaryDir>();
}

// The transport was built on a reference to a port, so it is released first and never outlives the
// port; the system, which the port and loader come from, goes last.
void TestScriptRunner::cleanup()
{
    m_transport.reset();
    m_port.reset();
    m_recording.reset();
    m_loader.reset();
    m_system.reset();
}

void TestScriptRunner::startBar(simbar::BootStage stage)
{
    // A new system on each call, so a bar left in another stage by an earlier test cannot leak in.
    m_system = std::make_unique<SimSystem>();
    m_barId = m_system->plugVideoBar(1);
    m_loader = m_system->enterBootLoader(m_barId, stage);
    m_port = std::make_unique<SimMassStoragePort>(*m_system);
    m_transport = std::make_unique<ScsiTransport>(*m_port);
    // Set before the probe, so even the probe's pauses are recorded and none is waited out.
    m_transport->setPause(m_pause);
    DeviceState state;
    // On failure QVERIFY returns from this helper only: the test is marked failed, but the caller
    // goes on.
    QVERIFY(m_transport->probeDevice(1, state));
}

RecordingPort& TestScriptRunner::startRecording()
{
    // Reports a single device whose inquiry answer makes the transport take it for a bar in
    // u-Boot; every transfer sent to it is kept in sent.
    m_recording = std::make_unique<RecordingPort>();
    m_recording->devices = {{"/dev/sg1", RecordingPort::inquiry("OR", "UBOOT"), true}};
    m_transport = std::make_unique<ScsiTransport>(*m_recording);
    m_transport->setPause(m_pause);
    DeviceState state;
    // QVERIFY expands to a bare return, which cannot compile in a function that returns a
    // reference; the lambda records the failure and still lets the port be returned.
    [&] { QVERIFY(m_transport->probeDevice(1, state)); }();
    return *m_recording;
}

int TestScriptRunner::run(const QByteArray& script)
{
    // Overwrites any earlier script, so a test may call run several times on the same package.
    writeFile(m_package->filePath("auto_update.txt"), script);
    // A new runner each call, so no state from a previous run can reach the next.
    ScriptRunner runner(*m_transport, m_package->path());
    return runner.runScript("auto_update.txt");
}

void TestScriptRunner::lines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QByteArray>>("lines");
    // splitLines splits at line feeds and strips a carriage return only where it stands just
    // before one; a final feed adds no empty line.
    QTest::newRow("line feeds") << QByteArray("a\nb\n") << QList<QByteArray>{"a", "b"};
    QTest::newRow("carriage return and line feed") << QByteArray("a\r\nb\r\n") << QList<QByteArray>{"a", "b"};
    QTest::newRow("last line without feed") << QByteArray("a\nb") << QList<QByteArray>{"a", "b"};
    // A carriage return that ends no LF pair stays: "a\rb\nc\r" gives "a\rb" and "c\r", which the
    // later character check then refuses.
    QTest::newRow("carriage return elsewhere stays") << QByteArray("a\rb\nc\r") << QList<QByteArray>{"a\rb", "c\r"};
    // "\n\r\n" gives two empty lines: the CR before the second LF is removed like any other.
    QTest::newRow("empty lines") << QByteArray("\n\r\n") << QList<QByteArray>{"", ""};
    QTest::newRow("nothing") << QByteArray() << QList<QByteArray>{};
}

void TestScriptRunner::lines()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QByteArray>, lines);
    QCOMPARE(script::splitLines(text), lines);
}

void TestScriptRunner::normalised_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("normalised");
    // Runs of blanks and tabs shrink to one space and both ends are trimmed: "  setenv   a\tb  "
    // becomes "setenv a b".
    QTest::newRow("blanks and tabs") << QByteArray("  setenv   a\tb  ") << QByteArray("setenv a b");
    QTest::newRow("mixed runs") << QByteArray("\t \tnand \t erase\t") << QByteArray("nand erase");
    QTest::newRow("only blanks") << QByteArray(" \t ") << QByteArray();
    // Only blanks and tabs count; CR and vertical tab stay in the line, so parse can still refuse
    // it.
    QTest::newRow("other white space is kept") << QByteArray("a\rb\v") << QByteArray("a\rb\v");
}

void TestScriptRunner::normalised()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, normalised);
    QCOMPARE(script::normalise(line), normalised);
}

void TestScriptRunner::parsed_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("path");
    // Compared only for Download rows; the other rows leave it at 0 and it goes unchecked.
    QTest::addColumn<quint32>("address");
    using K = script::Line::Kind;
    // Comments begin with # or %, and an empty line is skipped too.
    QTest::newRow("comment #") << QByteArray("# tftp x") << int(K::Skip) << QByteArray() << 0u;
    QTest::newRow("comment %") << QByteArray("%reset") << int(K::Skip) << QByteArray() << 0u;
    QTest::newRow("empty") << QByteArray() << int(K::Skip) << QByteArray() << 0u;
    QTest::newRow("nested") << QByteArray("estar scripts/a.txt") << int(K::Nested) << QByteArray("scripts/a.txt") << 0u;
    QTest::newRow("download 0x") << QByteArray("tftp 0x21000000 kernel") << int(K::Download) << QByteArray("kernel")
                                 << 0x21000000u;
    // Prefix and hex digits are read in either case; 0xFFFFFFFF is the largest address accepted.
    QTest::newRow("download 0X, no prefix") << QByteArray("tftp 0XfFfFfFfF boot/a") << int(K::Download)
                                            << QByteArray("boot/a") << 0xFFFFFFFFu;
    // Without a prefix the address is still read as hexadecimal: "1f" gives 0x1F, which is 31.
    QTest::newRow("download without prefix") << QByteArray("tftp 1f kernel") << int(K::Download)
                                             << QByteArray("kernel") << 0x1Fu;
    // 0x100000000 is 2^32, one beyond 32 bits, so the line is refused; a refused tftp line still
    // carries its file name.
    QTest::newRow("address over 32 bits") << QByteArray("tftp 0x100000000 kernel") << int(K::Refused)
                                          << QByteArray("kernel") << 0u;
    QTest::newRow("address not hexadecimal") << QByteArray("tftp 0x21g kernel") << int(K::Refused)
                                             << QByteArray("kernel") << 0u;
    QTest::newRow("bare prefix") << QByteArray("tftp 0x kernel") << int(K::Refused) << QByteArray("kernel") << 0u;
    QTest::newRow("no file") << QByteArray("tftp 0x10") << int(K::Refused) << QByteArray() << 0u;
    QTest::newRow("nothing") << QByteArray("tftp") << int(K::Refused) << QByteArray() << 0u;
    // Only the whole first word counts: "tftpboot" is no download and goes to the bar as an
    // ordinary command.
    QTest::newRow("command") << QByteArray("tftpboot 0x1 a") << int(K::Command) << QByteArray() << 0u;
    // A command word may hold dots and digits after its first letter; rows below refuse one that
    // begins with "$" or a digit.
    QTest::newRow("command with a dot and digits") << QByteArray("mw.l 0x1 2") << int(K::Command) << QByteArray() << 0u;
    // Made on Windows: the folders resolve as with slashes.
    QTest::newRow("download, backslash path") << QByteArray("tftp 0x10 boot\\kernel") << int(K::Download)
                                              << QByteArray("boot/kernel") << 0x10u;
    // Backslashes become slashes in the path for nested scripts as well as for downloads.
    QTest::newRow("nested, backslash path") << QByteArray("estar scripts\\a.txt") << int(K::Nested)
                                            << QByteArray("scripts/a.txt") << 0u;
    // What the computer handles must be written as it reads it: in another
    // case the word would reach u-Boot and its file go unchecked.
    QTest::newRow("ESTAR") << QByteArray("ESTAR scripts/a.txt") << int(K::Refused) << QByteArray() << 0u;
    QTest::newRow("Tftp") << QByteArray("Tftp 0x10 kernel") << int(K::Refused) << QByteArray() << 0u;
    QTest::newRow("command in capitals") << QByteArray("SETENV a 1") << int(K::Refused) << QByteArray() << 0u;
    QTest::newRow("command word of a variable") << QByteArray("${cmd} 1") << int(K::Refused) << QByteArray() << 0u;
    QTest::newRow("command word from a digit") << QByteArray("1setenv") << int(K::Refused) << QByteArray() << 0u;
    QTest::newRow("lone carriage return") << QByteArray("setenv a 1\rreset") << int(K::Refused) << QByteArray() << 0u;
    // The explicit length keeps the bytes from the embedded NUL on, which the char-pointer
    // constructor would cut off.
    QTest::newRow("NUL") << QByteArray("setenv a\0001", 11) << int(K::Refused) << QByteArray() << 0u;
    QTest::newRow("vertical tab") << QByteArray("setenv a\v1") << int(K::Refused) << QByteArray() << 0u;
    QTest::newRow("escape") << QByteArray("echo \x1b[2J") << int(K::Refused) << QByteArray() << 0u;
    QTest::newRow("delete") << QByteArray("echo \x7f") << int(K::Refused) << QByteArray() << 0u;
    QTest::newRow("UTF-8 letter") << QByteArray("echo caf\xc3\xa9") << int(K::Refused) << QByteArray() << 0u;
    // Comments are skipped before the character check, so they may hold UTF-8, CR or vertical tab.
    QTest::newRow("comment of any bytes") << QByteArray("# caf\xc3\xa9\r\v") << int(K::Skip) << QByteArray() << 0u;
}

void TestScriptRunner::parsed()
{
    QFETCH(QByteArray, line);
    QFETCH(int, kind);
    QFETCH(QByteArray, path);
    QFETCH(quint32, address);
    // Parses the line the way the runner reads a script line; kind and path are checked for every
    // row.
    const script::Line parsed = script::parse(line);
    QCOMPARE(int(parsed.kind), kind);
    QCOMPARE(parsed.path, path);
    if (parsed.kind == script::Line::Kind::Download)
        QCOMPARE(parsed.address, address);
}

// A 100000-byte image with a version string inside, flashed by a nested script; the main script
// has comments and a line after reset that must never be sent.
void TestScriptRunner::packageRunsToTheEndAndTheBarBootsTheNewFirmware()
{
    startBar(simbar::BootStage::UBoot);
    QByteArray image(100000, 'u');
    // "firmware_version=1.4.0" is 22 bytes, so it overwrites bytes 5000 to 5021 and the image
    // stays 100000 bytes long.
    image.replace(5000, 22, "firmware_version=1.4.0");
    writeFile(m_package->filePath("miservice.ubifs"), image);
    writeFile(m_package->filePath("scripts/flash.txt"), "tftp 0x21000000 miservice.ubifs\n"
                                                        "ubi write 0x21000000 miservice ${filesize}\n");
    LogCapture log;
    // "%" alone is a comment line; the run ends at reset, so "setenv never 1" is not sent.
    QCOMPARE(run("# upgrade\n%\nsetenv ota_upgrade_status 1\nestar scripts/flash.txt\nsaveenv\nreset\n"
                 "setenv never 1\n"),
             0);
    // The estar and tftp lines are handled by the computer: the nested script's lines are sent in
    // place of the estar line, and the tftp line becomes an image transfer rather than a command.
    QCOMPARE(commandsOf(*m_loader), (QStringList{"setenv ota_upgrade_status 1",
                                                 "ubi write 0x21000000 miservice ${filesize}", "saveenv", "reset"}));
    // The single transfer lands at the address the tftp line names.
    QCOMPARE(int(m_loader->images().size()), 1);
    QCOMPARE(m_loader->images().front().address, 0x21000000u);
    QVERIFY(log.contains("Think ok."));
    QVERIFY(log.contains("reset [retry 2]"));
    QVERIFY(log.contains("tftp 0x21000000 miservice.ubifs"));

    // The bar restarts and comes back as a camera with the new firmware.
    QTRY_VERIFY(m_port->deviceNames().isEmpty() && m_system->device(m_barId)->isPlugged());
    const simbar::VersionTriple version = m_system->bar(m_barId)->firmwareVersion();
    // The version the bar now reports must be the one written into the image at offset 5000.
    QCOMPARE(QString("%1.%2.%3").arg(version.major).arg(version.minor).arg(version.patch), QString("1.4.0"));
}

void TestScriptRunner::crlfScriptRunsLikeLfScript()
{
    startBar(simbar::BootStage::UBoot);
    // CRLF endings, extra blanks and a last line without a feed yield the same commands an LF
    // script would.
    QCOMPARE(run("setenv a 1\r\n  echo   x\t y \r\nsaveenv"), 0);
    QCOMPARE(commandsOf(*m_loader), (QStringList{"setenv a 1", "echo x y", "saveenv"}));
}

void TestScriptRunner::writeNestedScripts()
{
    // Levels 1 to MaxNesting each name the next; level MaxNesting + 1 sends the command. Starting
    // from n1 that is one level more than allowed, and starting from n2 it is exactly at the
    // bound.
    for (int level = 1; level <= script::MaxNesting; ++level)
        writeFile(m_package->filePath(QStringLiteral("scripts/n%1.txt").arg(level)),
                  "estar scripts/n" + QByteArray::number(level + 1) + ".txt\n");
    writeFile(m_package->filePath(QStringLiteral("scripts/n%1.txt").arg(script::MaxNesting + 1)), "setenv deep 1\n");
}

void TestScriptRunner::acceptedScripts_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("images");
    // n2 through n9 are eight scripts below auto_update.txt, the deepest nesting accepted.
    QTest::newRow("eight levels of nesting") << QByteArray("estar scripts/n2.txt\n") << QStringList{"setenv deep 1"}
                                             << 0;
    // Written by Windows editors: the mark is no part of the first line.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFsetenv a 1\r\nsaveenv\r\n")
                                     << QStringList{"setenv a 1", "saveenv"} << 0;
    // The mark is stripped from a nested script too, since bom.txt starts with one.
    QTest::newRow("byte-order mark before a nested script")
        << QByteArray("\xEF\xBB\xBF" "estar scripts/bom.txt\n") << QStringList{"setenv b 2"} << 0;
    // Backslashes in both estar and the nested tftp line; the image goes as one transfer, not as a
    // command.
    QTest::newRow("backslash paths") << QByteArray("estar scripts\\flash.txt\nsaveenv\n")
                                     << QStringList{"nand write", "saveenv"} << 1;
    QTest::newRow("comment in UTF-8") << QByteArray("# caf\xc3\xa9\nsetenv a 1\n") << QStringList{"setenv a 1"} << 0;
}

void TestScriptRunner::acceptedScripts()
{
    QFETCH(QByteArray, script);
    QFETCH(QStringList, sent);
    QFETCH(int, images);
    startBar(simbar::BootStage::UBoot);
    // Every row gets the same files; whatever a row does not name goes unused.
    writeNestedScripts();
    writeFile(m_package->filePath("scripts/bom.txt"), "\xEF\xBB\xBFsetenv b 2\n");
    writeFile(m_package->filePath("boot/kernel"), "k");
    writeFile(m_package->filePath("scripts/flash.txt"), "tftp 0x21000000 boot\\kernel\nnand write\n");
    QCOMPARE(run(script), 0);
    QCOMPARE(commandsOf(*m_loader), sent);
    QCOMPARE(int(m_loader->images().size()), images);
}

void TestScriptRunner::failingScripts_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QStringList>("sent");
    // "echo " is 5 bytes, so this line is 1023 characters, the longest accepted; the first row
    // adds one "a" to make 1024.
    const QByteArray longest = "echo " + QByteArray(1018, 'a');
    QTest::newRow("1024 characters") << "setenv a 1\n" + longest + "a\n" << "a line longer than 1023 characters"
                                     << QStringList{};
    // The 1023-character line goes through; the simulated bar gets the unknown command twice, the
    // run then gives up, and saveenv is never sent.
    QTest::newRow("1023 characters, then an unknown command")
        << longest + "\nfrobnicate\nsaveenv\n" << "USB scsi run cmd timeout."
        << QStringList{QString::fromLatin1(longest), "frobnicate", "frobnicate"};
    QTest::newRow("script that runs itself") << QByteArray("estar auto_update.txt\n") << "parse script fail: auto_update.txt"
                                             << QStringList{};
    QTest::newRow("nested script outside the package") << QByteArray("estar ../auto_update.txt\n")
                                                       << "parse script fail: ../auto_update.txt" << QStringList{};
    QTest::newRow("missing nested script") << QByteArray("estar scripts/none.txt\n")
                                           << "parse script fail: scripts/none.txt" << QStringList{};
    QTest::newRow("image outside the package") << QByteArray("tftp 0x1000 /etc/hostname\n")
                                               << "load file fail: /etc/hostname" << QStringList{};
    QTest::newRow("missing image") << QByteArray("tftp 0x1000 kernel\n") << "load file fail: kernel" << QStringList{};
    QTest::newRow("address not hexadecimal") << QByteArray("tftp 0xZZ kernel\nsaveenv\n") << "tftp needs"
                                             << QStringList{};
    // Eight bytes of saveenv plus 2^20 bytes of comment exceed the 1048576-byte bound for a
    // script.
    QTest::newRow("script beyond 1 MiB") << "saveenv\n" + QByteArray(1 << 20, '#') << "larger than 1048576 bytes"
                                         << QStringList{};
    // The whole script is checked before its first command is sent.
    QTest::newRow("missing image after a command") << QByteArray("setenv a 1\ntftp 0x1000 none.bin\n")
                                                   << "a file the package lacks: none.bin" << QStringList{};
    // scripts exists as a folder because failingScripts writes scripts/keep.
    QTest::newRow("folder as an image") << QByteArray("setenv a 1\ntftp 0x1000 scripts\n")
                                        << "not a regular file: scripts" << QStringList{};
    QTest::newRow("link to an image") << QByteArray("setenv a 1\ntftp 0x1000 linked.bin\n")
                                      << "not a regular file: linked.bin" << QStringList{};
    // The ninth level would run: only the bound refuses it.
    QTest::newRow("nested scripts one level too deep") << QByteArray("setenv a 1\nestar scripts/n1.txt\n")
                                                       << "scripts nested more than 8 deep" << QStringList{};
    // Each bound of its own: the script bound holds for a name that is an image too.
    QTest::newRow("image beyond 1 MiB also run as a script")
        << QByteArray("setenv a 1\ntftp 0x1000 big.bin\nestar big.bin\n") << "larger than 1048576 bytes: big.bin"
        << QStringList{};
    // Lines the bar could read otherwise than the check: refused, naming the
    // file and line, before anything is sent.
    QTest::newRow("lines ended by carriage returns only")
        << QByteArray("setenv ota_upgrade_status 1\restar scripts/s.txt\rsaveenv\rreset\r")
        << "auto_update.txt, line 1: a character that is not printable ASCII" << QStringList{};
    // The explicit length keeps the NUL inside "set\0env", which a char-pointer constructor would
    // cut off.
    QTest::newRow("NUL in a line") << QByteArray("setenv a 1\nset\0env b 2\n", 22)
                                   << "auto_update.txt, line 2: a character" << QStringList{};
    QTest::newRow("vertical tab") << QByteArray("# vt\nsetenv a\v1\nsaveenv\n") << "auto_update.txt, line 2"
                                  << QStringList{};
    QTest::newRow("escape sequence") << QByteArray("echo \x1b[31m\nsaveenv\n") << "auto_update.txt, line 1"
                                     << QStringList{};
    QTest::newRow("UTF-8 text") << QByteArray("setenv name caf\xc3\xa9\nsaveenv\n") << "auto_update.txt, line 1"
                                << QStringList{};
    QTest::newRow("byte-order mark not at the start") << QByteArray("setenv a 1\n\xEF\xBB\xBFsaveenv\n")
                                                      << "auto_update.txt, line 2" << QStringList{};
    QTest::newRow("ESTAR") << QByteArray("setenv a 1\nESTAR scripts/s.txt\n")
                           << "auto_update.txt, line 2: \"ESTAR\" is written \"estar\"" << QStringList{};
    QTest::newRow("TFTP") << QByteArray("TFTP 0x21000000 image.bin\nsaveenv\n")
                          << "auto_update.txt, line 1: \"TFTP\" is written \"tftp\"" << QStringList{};
    // "${bootcmd}" as a command word is refused, since the bar would expand it to something the
    // check never saw.
    QTest::newRow("no boot-loader command") << QByteArray("setenv a 1\n${bootcmd}\n")
                                            << "is no boot-loader command" << QStringList{};
    // The nested script is named with a backslash, yet the message names it with a slash and gives
    // the line number inside that script.
    QTest::newRow("in a nested script") << QByteArray("setenv a 1\nestar scripts\\bad.txt\n")
                                        << "scripts/bad.txt, line 2: \"Tftp\" is written \"tftp\"" << QStringList{};
    // Comment and empty lines only: refused, since nothing would reach the bar.
    QTest::newRow("no command") << QByteArray("# nothing\n\n") << "sends no command" << QStringList{};
}

void TestScriptRunner::failingScripts()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, logged);
    QFETCH(QStringList, sent);
    startBar(simbar::BootStage::UBoot);
    // Makes the scripts folder exist for the row that names a folder as an image.
    writeFile(m_package->filePath("scripts/keep"), "");
    writeFile(m_package->filePath("image.bin"), "i");
    // The row "link to an image" needs a symbolic link; the test stops if the file system cannot
    // make one.
    QVERIFY(QFile::link(m_package->filePath("image.bin"), m_package->filePath("linked.bin")));
    writeNestedScripts();
    writeFile(m_package->filePath("scripts/s.txt"), "setenv b 2\n");
    writeFile(m_package->filePath("scripts/bad.txt"), "setenv b 2\nTftp 0x1000 image.bin\n");
    // One line plus MaxScriptSize '#' bytes is over the script bound, so the estar of big.bin
    // fails even though its tftp would be accepted.
    writeFile(m_package->filePath("big.bin"), "setenv b 2\n" + QByteArray(script::MaxScriptSize, '#'));
    LogCapture log;
    // Every row fails, and in most of them not a single command has reached the bar, since the
    // whole script is checked first.
    QCOMPARE(run(script), -1);
    QVERIFY2(log.contains(logged), qPrintable(log.lines().join('\n')));
    QCOMPARE(commandsOf(*m_loader), sent);
}

void TestScriptRunner::unansweredResetOrSaveenvEndsTheScript_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("reset") << QByteArray("reset");
    QTest::newRow("saveenv") << QByteArray("saveenv");
}

void TestScriptRunner::unansweredResetOrSaveenvEndsTheScript()
{
    QFETCH(QByteArray, command);
    startBar(simbar::BootStage::UBoot);
    // From here on every transfer fails without an answer, as a bar that is restarting or busy
    // writing its environment would behave.
    m_loader->failNextTransfers(1000, status::GeneralFailure);  // silent
    LogCapture log;
    // An unanswered reset or saveenv still counts as success, and the script ends there.
    QCOMPARE(run(command + "\nsetenv after 1\n"), 0);
    QVERIFY(log.contains("Think ok."));
    QVERIFY(!log.contains("setenv after 1"));
    // Two attempts: a pause after each failed command, ten status reads.
    QCOMPARE(m_sleeps.count(500), 2);
    QCOMPARE(m_sleeps.count(100), 20);
}

// A script that sends the bar nothing is no upgrade: refused, with only
// the INQUIRY sent.
void TestScriptRunner::nothingToRunIsRefusedWithoutTransfers()
{
    // The recording port answers everything, so only the runner's own checks can refuse these
    // scripts.
    RecordingPort& recording = startRecording();
    QCOMPARE(run(""), -1);
    QCOMPARE(run("# only\n\t\n%comments\n"), -1);
    // Both refusals happen before any transfer, leaving only the INQUIRY that startRecording sent.
    QCOMPARE(recording.sent.size(), 1);  // the INQUIRY
    ScriptRunner runner(*m_transport, m_package->path());
    // A script name the package lacks fails the same way.
    QCOMPARE(runner.runScript("missing.txt"), -1);
}

void TestScriptRunner::corruptedImageIsSentAgain()
{
    startBar(simbar::BootStage::UBoot);
    writeFile(m_package->filePath("kernel"), QByteArray(40000, 'k'));
    // Two damaged answers spoil the first attempt; the second attempt arrives whole.
    m_loader->answerGarbage(2);  // the header, then the first chunk arrives damaged
    LogCapture log;
    ScriptRunner runner(*m_transport, m_package->path());
    // loadImage is called directly, without a script, and succeeds after one retry.
    QCOMPARE(runner.loadImage("kernel", 0x22000000), 0);
    QCOMPARE(int(m_loader->images().size()), 1);
    QVERIFY(log.contains("no good status [attempt 1]"));

    // Five attempts that all arrive damaged fail the script.
    m_loader->answerGarbage(1000);
    QCOMPARE(run("tftp 0x22000000 kernel\nsaveenv\n"), -1);
    // Six messages: one from the first load, plus five failed attempts in this run.
    QCOMPARE(log.count("no good status [attempt"), 6);
    QVERIFY(log.contains("load file fail: kernel"));
}

void TestScriptRunner::emptyImageSendsOnlyHeaderAndStatus()
{
    RecordingPort& recording = startRecording();
    writeFile(m_package->filePath("cis.bin"), QByteArray());
    ScriptRunner runner(*m_transport, m_package->path());
    // An empty file is still sent: the INQUIRY, a header and a status read make three transfers.
    QCOMPARE(runner.loadImage("cis.bin", 0x1234), 0);
    QCOMPARE(recording.sent.size(), 3);
    const QByteArray header = recording.sent.at(1).data;
    QCOMPARE(recording.sent.at(1).cdb.at(1), char(5));
    // The first four header bytes are the address 0x1234, least significant byte first; the next
    // four are zero for this empty file.
    QCOMPARE(header.left(8), QByteArray("\x34\x12\x00\x00\x00\x00\x00\x00", 8));
    // After those eight bytes the header carries the MD5 digest of the file's content, here of no
    // bytes at all.
    QCOMPARE(header.mid(8), QCryptographicHash::hash(QByteArray(), QCryptographicHash::Md5));
    QCOMPARE(recording.sent.at(2).cdb.at(1), char(2));
    // No data was written, so the runner never pauses.
    QVERIFY(m_sleeps.isEmpty());
}

void TestScriptRunner::largeImageWaitsForTheFlashWrite()
{
    RecordingPort& recording = startRecording();
    // 10485760 bytes is 10 MiB; split into 320 chunks, that is 32768 bytes each.
    writeFile(m_package->filePath("miservice.ubifs"), QByteArray(10485760, 'm'));
    ScriptRunner runner(*m_transport, m_package->path());
    QCOMPARE(runner.loadImage("miservice.ubifs", 0x21000000), 0);
    // One pause of 512 ms in the whole load, and no other.
    QCOMPARE(m_sleeps, QVector<int>{512});
    QCOMPARE(recording.sent.size(), 1 + 1 + 320 + 1);  // INQUIRY, header, chunks, status
}

// Nested scripts that would run 10^12 lines (100 lines a level, six levels)
// are refused at once, by the bound on the lines a run may take, having
// read each script once.
void TestScriptRunner::nestedScriptBombIsRefusedAtOnce()
{
    // Builds a script of 100 copies of one line.
    const auto lines = [](const QByteArray& line) {
        QByteArray text;
        for (int i = 0; i < 100; ++i)
            text += line + '\n';
        return text;
    };
    writeFile(m_package->filePath("auto_update.txt"), lines("estar scripts/l1.txt"));
    for (int level = 1; level < 6; ++level)
        writeFile(m_package->filePath(QStringLiteral("scripts/l%1.txt").arg(level)),
                  lines("estar scripts/l" + QByteArray::number(level + 1) + ".txt"));
    // Six levels of 100 estar lines each lead to this line: 100^6 = 10^12 commands.
    writeFile(m_package->filePath("scripts/l6.txt"), "setenv a 1\n");
    QElapsedTimer planning;
    planning.start();
    const script::Plan plan = script::planScript(m_package->path(), "auto_update.txt");
    // Running the lines out would take hours; the bound leaves room for a
    // busy machine and a sanitizer build.
    QVERIFY2(planning.elapsed() < 20000, qPrintable(QString::number(planning.elapsed())));
    // Refused with a message naming MaxRunLines, and nothing left to run.
    QVERIFY(plan.refusal.contains(QStringLiteral("more than %1 lines").arg(script::MaxRunLines)));
    QVERIFY(plan.steps.isEmpty());
}

void TestScriptRunner::namesResolveInsideThePackageOnly_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("inside");
    QTest::newRow("file of the package") << QByteArray("scripts/s.txt") << true;
    // The ".." steps leave the package for a neighbour whose name begins with "pkg", which a plain
    // prefix check on the path would let through.
    QTest::newRow("step up into the neighbour") << QByteArray("scripts/../../pkg-other/s.txt") << false;
    // The neighbour's name begins with the package folder's.
    QTest::newRow("link into the neighbour") << QByteArray("neighbour.txt") << false;
    QTest::newRow("link within the package") << QByteArray("inner.txt") << true;
    QTest::newRow("absolute") << QByteArray("/etc/hostname") << false;
}

void TestScriptRunner::namesResolveInsideThePackageOnly()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, inside);
    QTemporaryDir root;
    const QString package = root.filePath("pkg");
    writeFile(package + "/scripts/s.txt", "setenv a 1\n");
    writeFile(root.filePath("pkg-other/s.txt"), "reset\n");
    // neighbour.txt sits in the package but points outside it; inner.txt points to a file within
    // it.
    QVERIFY(QFile::link(root.filePath("pkg-other/s.txt"), package + "/neighbour.txt"));
    QVERIFY(QFile::link(package + "/scripts/s.txt", package + "/inner.txt"));
    // resolveInPackage gives an empty result for any name that does not resolve inside the
    // package, links followed.
    QCOMPARE(!resolveInPackage(package, name).isEmpty(), inside);
}

// What the runner will run, in order: nested scripts expanded in place
// (each run as often as it is named), images resolved in the package.
void TestScriptRunner::planExpandsNestedScripts()
{
    // flash.txt is named twice, so its steps appear twice in the plan.
    writeFile(m_package->filePath("kernel"), "k");
    writeFile(m_package->filePath("scripts/flash.txt"), "tftp 0x21000000 kernel\nnand write\n");
    writeFile(m_package->filePath("auto_update.txt"), "setenv a 1\nestar scripts/flash.txt\n# again\nestar scripts/flash.txt\nreset\n");
    const script::Plan plan = script::planScript(m_package->path(), "auto_update.txt");
    QVERIFY2(plan.ok(), qPrintable(plan.refusal));
    QStringList steps;
    for (const script::Step& step : plan.steps)
        steps << QString::fromUtf8(step.text);
    // The estar lines stay in the plan with their expansion right after them; the comment line is
    // left out.
    QCOMPARE(steps, (QStringList{"setenv a 1", "estar scripts/flash.txt", "tftp 0x21000000 kernel", "nand write",
                                 "estar scripts/flash.txt", "tftp 0x21000000 kernel", "nand write", "reset"}));
    // Step 2 is the first tftp: its file resolved in the package and its address parsed.
    QCOMPARE(plan.steps.at(2).file, QByteArray("kernel"));
    QCOMPARE(plan.steps.at(2).address, 0x21000000u);
}

// A bar held in its boot ROM: first the raw updater, then u-Boot loaded through the updater.
void TestScriptRunner::recoveryFromTheBootRom()
{
    startBar(simbar::BootStage::Rom);
    const QByteArray updater(5000, 'r');
    writeFile(m_package->filePath("usb_updater.bin"), updater);
    writeFile(m_package->filePath("u-boot.bin"), QByteArray(70000, 'b'));
    ScriptRunner runner(*m_transport, m_package->path());
    // The ROM gets the updater as it is, and the bar moves on to the Updater stage.
    QCOMPARE(runner.sendRawImage("usb_updater.bin"), 0);
    QCOMPARE(m_loader->rawImage(), updater);
    QCOMPARE(m_loader->stage(), simbar::BootStage::Updater);
    QCOMPARE(runner.loadImage("u-boot.bin", 0xFFFFFFFF), 0);
    // A file the package lacks fails the load.
    QCOMPARE(runner.loadImage("none.bin", 0xFFFFFFFF), -1);

    // The Updater starts u-Boot, which appears after a while.
    DeviceState state = DeviceStateRom;
    // The probe fails until u-Boot appears; up to ten failed probes are allowed before the checks,
    // and at least one failure must have happened.
    int probes = 0;
    while (!m_transport->probeDevice(1, state) && probes < 10) ++probes;
    QVERIFY(probes > 0);
    QCOMPARE(int(state), int(DeviceStateUBoot));
}

// No GUI is needed, so the test runs on a QCoreApplication; the moc include builds the slots of
// the class defined in this file.
QTEST_GUILESS_MAIN(TestScriptRunner)
#include "test_scriptrunner.moc"
