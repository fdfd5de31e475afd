// Profiles of simulated bars: saved, applied and refused through oriactl,
// and restored by the profile keeper when a bar appears, the way the window
// and `oriactl watch` run it.
#include "platform/sim/bar/simbar.h"
#include "device/bar.h"
#include "platform/platform.h"
#include "profile/profileapply.h"
#include "profile/profilekeeper.h"
#include "profile/profilestore.h"
#include "tests/cli/oriactlrun.h"
#include "tests/device/simfixture.h"
#include "tests/logcapture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs oriactl in this process and ProfileKeeper objects against a simulated desk, and checks that
// bar profiles are saved, applied, refused when unusable, and restored after a replug or a resume.
// initTestCase points XDG_CONFIG_HOME and XDG_RUNTIME_DIR into one temporary directory for the
// whole run. init then clears the profile folder before each test, builds a fresh SimDesk and
// unplugs its second bar, so only one bar is listed unless a test plugs more. Keepers come from
// keeper(), which starts them, and they act when the SimSystem replugs a bar or resumes.
constexpr int kFamily = 1;  // the desk's bars


// A file that cannot be opened reads as an empty array, so a comparison with expected contents
// fails instead of reading stale data.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folder first, because the path may lie in a folder not made yet. The QVERIFY
// records a failed open and returns from this helper only; the caller carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

}  // namespace

// init and cleanup run around every slot below, and each _data slot supplies the rows of the slot
// of the same name.
class TestProfiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void savedProfileComesBackAfterAReplug();
    void identicalBarsOnTwoPortsKeepTheirOwn();
    void namedProfilesAndTheirCommands();
    void unusableFilesChangeNothing_data();
    void unusableFilesChangeNothing();
    void valuesOutsideTheBarsRangeSendNothing();
    void unreadableRangeSendsNothing();
    void valueTheBarDidNotKeepIsReported();
    void keeperLeavesTheBar_data();
    void keeperLeavesTheBar();
    void windowAndServiceNeverBothApply();
    void oneServiceAtATime();
    void resumeRestoresTheBars();

private:
    // oriactl in this process, on the desk's bars.
    OriactlResult run(const QString& line)
    {
        // Splits on spaces, so no argument can contain a space; doubled spaces give no empty
        // arguments.
        return runInProcess(line.split(QLatin1Char(' '), Qt::SkipEmptyParts), m_desk->platform, kFamily);
    }
    SimSystem& system() { return m_desk->system(); }
    std::shared_ptr<simbar::SimBar> bar(int id) { return system().bar(id); }
    QString profilePath(int id);
    // A power cycle: the bar comes back with its power-on settings.
    void replug(int id);
    std::unique_ptr<ProfileKeeper> keeper(ProfileKeeper::Role role);

    // Holds the config and runtime folders for the whole run; QTemporaryDir deletes it when the
    // test object is destroyed.
    QTemporaryDir m_home;
    // Rebuilt in init and destroyed in cleanup, so no bar state carries from one test to the next.
    std::unique_ptr<SimDesk> m_desk;
};

void TestProfiles::initTestCase()
{
    // Profiles and the keeper's locks of this test only.
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", m_home.filePath(QStringLiteral("run")).toUtf8());
    // The runtime folder is created up front, because the keeper puts its locks there.
    QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("run"))));
}

void TestProfiles::init()
{
    // Every test starts with no saved profiles, whatever the previous test wrote.
    QDir(ProfileStore::defaultFolder()).removeRecursively();
    m_desk = std::make_unique<SimDesk>();
    // One bar stays plugged. Commands without a port operand then act on m_desk->bar, and listBars
    // finds exactly one bar.
    system().unplug(m_desk->secondBar);
}

void TestProfiles::cleanup()
{
    // Keepers made in a test are locals and are already destroyed by the time the desk goes.
    m_desk.reset();
}

// Finds the stored file for the device. Serials must be equal, and when both are empty the USB
// port must also match. Returns an empty string when no file matches, for example before any
// profile save.
QString TestProfiles::profilePath(int id)
{
    const SimSystem::Device* device = system().device(id);
    const ProfileStore store;
    for (const QString& path : store.files()) {
        const ProfileStore::Loaded loaded = ProfileStore::loadFile(path);
        if (loaded.file.bar.serial == device->description.serialNumber
            && (!loaded.file.bar.serial.isEmpty() || loaded.file.bar.port == device->usbPortPath))
            return path;
    }
    return QString();
}

void TestProfiles::replug(int id)
{
    // Both steps are verified. Power::Cycled brings the bar back with its power-on values, so a
    // zoom of 100 afterwards means nothing was restored.
    QVERIFY(system().unplug(id));
    QVERIFY(system().replug(id, SimSystem::Power::Cycled));
}

std::unique_ptr<ProfileKeeper> TestProfiles::keeper(ProfileKeeper::Role role)
{
    // The result of start() is dropped here; oneServiceAtATime builds its second keeper directly
    // to check it.
    auto made = std::make_unique<ProfileKeeper>(role, kFamily, ProfileStore::defaultFolder(), m_desk->platform);
    made->start();
    return made;
}

void TestProfiles::savedProfileComesBackAfterAReplug()
{
    // One set command covers several kinds of value: modes, words such as 60Hz and on, and signed
    // numbers such as tilt -10.
    QCOMPARE(run(QStringLiteral("set tracking-mode 1 tracking-effect 0 mirror on anti-flicker 60Hz hdr on zoom 300 "
                                "pan 20 tilt -10 brightness 140 contrast-auto on saturation 80 sharpness 6"))
                 .status,
             0);
    // The JSON of show is taken before saving and compared after the replug, so every setting must
    // come back, not only zoom.
    const OriactlResult before = run(QStringLiteral("show --json"));
    QCOMPARE(run(QStringLiteral("profile save")).status, 0);

    // The keeper starts only after the save, so a profile exists when the bar returns.
    const auto watching = keeper(ProfileKeeper::Role::Window);
    QSignalSpy applied(watching.get(), &ProfileKeeper::profileApplied);
    replug(m_desk->bar);
    // Powered off and on, the bar forgot its settings; the keeper restored
    // them before the plug-in event's handling ended.
    QCOMPARE(applied.count(), 1);
    const OriactlResult after = run(QStringLiteral("show --json"));
    QCOMPARE(QJsonDocument::fromJson(after.out.toUtf8()).object(),
             QJsonDocument::fromJson(before.out.toUtf8()).object());
    QCOMPARE(bar(m_desk->bar)->propertyValue(simbar::CameraProperty::Zoom), 300);
}

void TestProfiles::identicalBarsOnTwoPortsKeepTheirOwn()
{
    // Same model, no serial number: told apart by the USB port only.
    const int left = system().plugDevice(SimSystem::videoBarDescription(kFamily));
    const int right = system().plugDevice(SimSystem::videoBarDescription(kFamily));
    // The port is the operand that picks each bar in the set and profile save commands below.
    const QString leftPort = m_desk->portOf(left);
    const QString rightPort = m_desk->portOf(right);
    QCOMPARE(run(QStringLiteral("set %1 zoom 250").arg(leftPort)).status, 0);
    QCOMPARE(run(QStringLiteral("profile save %1").arg(leftPort)).status, 0);
    QCOMPARE(run(QStringLiteral("set %1 zoom 400").arg(rightPort)).status, 0);
    QCOMPARE(run(QStringLiteral("profile save %1").arg(rightPort)).status, 0);
    // The two saves must land in two files; profilePath tells them apart by port because both
    // serials are empty.
    QVERIFY(profilePath(left) != profilePath(right));

    const auto watching = keeper(ProfileKeeper::Role::Window);
    // Both bars are power-cycled with the keeper running, and each must get its own zoom back: 250
    // on the left, 400 on the right.
    replug(left);
    replug(right);
    QCOMPARE(bar(left)->propertyValue(simbar::CameraProperty::Zoom), 250);
    QCOMPARE(bar(right)->propertyValue(simbar::CameraProperty::Zoom), 400);
}

void TestProfiles::namedProfilesAndTheirCommands()
{
    QCOMPARE(run(QStringLiteral("set zoom 200")).status, 0);
    QCOMPARE(run(QStringLiteral("profile save meeting")).status, 0);
    // The live zoom moves to 500 after the save, so applying meeting later must really change it
    // back to 200.
    QCOMPARE(run(QStringLiteral("set zoom 500")).status, 0);

    // A single operand that names no bar is the profile's name.
    const OriactlResult shown = run(QStringLiteral("profile show meeting --json"));
    QCOMPARE(shown.status, 0);
    const QJsonObject profile = QJsonDocument::fromJson(shown.out.toUtf8()).object();
    // Saved values sit under a settings object, keyed by the same names the set command uses.
    QCOMPARE(profile[QStringLiteral("settings")].toObject()[QStringLiteral("zoom")].toInt(), 200);
    // Status 1 because only a named profile was saved, not the default one.
    QCOMPARE(run(QStringLiteral("profile show")).status, 1);  // no default profile

    const OriactlResult applied = run(QStringLiteral("profile apply meeting --json"));
    QCOMPARE(applied.status, 0);
    // An empty differences array means every value read back as it was sent.
    QCOMPARE(QJsonDocument::fromJson(applied.out.toUtf8()).object()[QStringLiteral("differences")].toArray().size(), 0);
    QCOMPARE(bar(m_desk->bar)->propertyValue(simbar::CameraProperty::Zoom), 200);

    QVERIFY(run(QStringLiteral("profile list")).out.contains(QStringLiteral("meeting")));
    QCOMPARE(run(QStringLiteral("profile delete meeting")).status, 0);
    // After the delete the name is unknown, so apply fails with status 1.
    QCOMPARE(run(QStringLiteral("profile apply meeting")).status, 1);
    // A file without profiles and with the default automatic mode is gone.
    QVERIFY(ProfileStore().files().isEmpty());
}

void TestProfiles::unusableFilesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("message");

    // head is a valid file up to the opening of its profiles array. The test swaps its SERIAL and
    // KX10 placeholders for the plugged bar's serial and model, so only the broken part of each
    // row differs from a good file.
    const QByteArray head = R"({"format": "velquarin-oria bar profiles", "version": 1, "bar": {"model": "KX10", )"
                            R"("serial": "SERIAL", "port": "1-1"}, "profiles": [)";
    // One default profile, with an empty name, that would be valid on its own.
    const QByteArray zoom = R"({"name": "", "settings": {"zoom": 350}})";
    // Each row pairs file contents with a phrase that oriactl's error output must contain.
    QTest::newRow("not JSON") << QByteArray("{\"format\": \"velquarin-oria bar pro") << "is damaged";
    QTest::newRow("another format") << QByteArray(R"({"format": "something else", "version": 1})") << "is damaged";
    // QByteArray(head) makes a copy, because replace changes the array it is called on and head is
    // const.
    QTest::newRow("newer version") << QByteArray(head).replace("\"version\": 1", "\"version\": 2") + zoom + "]}"
                                    << "newer version";
    QTest::newRow("unknown setting") << head + R"({"name": "", "settings": {"zoom": 350, "focus": 3}}]})"
                                     << "unknown setting \"focus\"";
    QTest::newRow("not a whole number") << head + R"({"name": "", "settings": {"zoom": 350.5}}]})" << "is damaged";
    QTest::newRow("word it does not have")
        << head + R"({"name": "", "settings": {"zoom": 350, "tracking-mode": 9}}]})" << "tracking-mode";
    QTest::newRow("version 0") << QByteArray(head).replace("\"version\": 1", "\"version\": 0") + zoom + "]}"
                               << "no valid \"version\"";
    QTest::newRow("speaker beyond 100")
        << head + R"({"name": "", "settings": {"zoom": 350}, "speaker-volume": 150}]})" << "speaker volume";
    QTest::newRow("speaker below 0")
        << head + R"({"name": "", "settings": {"zoom": 350}, "speaker-volume": -1}]})" << "speaker volume";
    // Two profiles with the empty name make the default profile appear twice.
    QTest::newRow("twice the default") << head + zoom + "," + zoom + "]}" << "twice";
    // Once replaced here, the placeholder no longer matches in the test, so the file names a bar
    // other than the plugged one.
    QTest::newRow("another model") << QByteArray(head).replace("KX10", "KV05-000") + zoom + "]}" << "another bar";
    QTest::newRow("another serial") << QByteArray(head).replace("SERIAL", "VQ99999999") + zoom + "]}"
                                    << "another bar";
}

void TestProfiles::unusableFilesChangeNothing()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);
    // A profile file at the bar's own name.
    QCOMPARE(run(QStringLiteral("profile save")).status, 0);
    const QString path = profilePath(m_desk->bar);
    const QString model = ProfileStore::loadFile(path).file.bar.model;
    // Turns the placeholders into the live serial and model, so the file targets this bar unless
    // the row already replaced them.
    contents.replace("SERIAL", m_desk->serialOf(m_desk->bar).toUtf8()).replace("KX10", model.toUtf8());
    writeFile(path, contents);

    const OriactlResult applied = run(QStringLiteral("profile apply"));
    QCOMPARE(applied.status, 1);
    QVERIFY2(applied.err.contains(message), qPrintable(applied.err));
    // The zoom is still at the power-on value of 100, so nothing was sent.
    QCOMPARE(bar(m_desk->bar)->propertyValue(simbar::CameraProperty::Zoom), 100);
    // Saving over it is refused too: the file stays as the person left it.
    QCOMPARE(run(QStringLiteral("profile save")).status, 1);
    // Turning automatic application off would rewrite the file too, and it is refused for the same
    // reason.
    QCOMPARE(run(QStringLiteral("profile auto off")).status, 1);
    QCOMPARE(readFile(path), contents);

    // The keeper logs it and leaves the bar at its power-on settings.
    const auto watching = keeper(ProfileKeeper::Role::Window);
    QSignalSpy restored(watching.get(), &ProfileKeeper::profileApplied);
    replug(m_desk->bar);
    // The spy stays at zero: the keeper applied nothing from the unusable file.
    QCOMPARE(restored.count(), 0);
    QCOMPARE(bar(m_desk->bar)->propertyValue(simbar::CameraProperty::Zoom), 100);
    QCOMPARE(readFile(path), contents);
}

void TestProfiles::valuesOutsideTheBarsRangeSendNothing()
{
    QCOMPARE(run(QStringLiteral("profile save")).status, 0);
    const QString path = profilePath(m_desk->bar);
    // Edits the saved text directly, relying on profile save writing exactly "mirror": 0 and
    // "zoom": 100.
    QByteArray contents = readFile(path);
    // The mirror comes first among the settings sent; the zoom is out of range.
    contents.replace("\"mirror\": 0", "\"mirror\": 1").replace("\"zoom\": 100", "\"zoom\": 100000");
    writeFile(path, contents);
    const OriactlResult applied = run(QStringLiteral("profile apply"));
    QCOMPARE(applied.status, 1);
    QVERIFY2(applied.err.contains(QStringLiteral("nothing was sent")), qPrintable(applied.err));
    QVERIFY(applied.err.contains(QStringLiteral("zoom 100000 is outside")));
    // Mirror is still 0 even though it is sent first, so every value is checked before any is
    // written.
    QCOMPARE(int(bar(m_desk->bar)->settings().mirror), 0);
}

// A range that cannot be read cannot be checked: nothing is sent.
void TestProfiles::unreadableRangeSendsNothing()
{
    // Works below oriactl: listBars and Bar open the single plugged bar, and applyProfile is
    // called on it directly.
    const QVector<ListedBar> bars = listBars(m_desk->platform.videoInputs(), kFamily);
    QCOMPARE(bars.size(), 1);
    Bar open(m_desk->platform);
    QVERIFY(open.open(bars.first().entry).both());
    BarProfile profile;
    profile.settings.insert(QStringLiteral("zoom"), 200);
    // The next 1000 transfers fail, so the range of zoom cannot be read; clearFaults right after
    // the call keeps the later checks unaffected.
    bar(m_desk->bar)->failNextTransfers(1000, status::GeneralFailure);
    const ProfileOutcome outcome = applyProfile(open, profile);
    bar(m_desk->bar)->clearFaults();
    // refused holds one message per setting that could not be checked, and sent counts the values
    // written, here zero.
    QCOMPARE(outcome.refused, QStringList{QStringLiteral("cannot read the range of zoom")});
    QCOMPARE(outcome.sent, 0);
    QCOMPARE(bar(m_desk->bar)->propertyValue(simbar::CameraProperty::Zoom), 100);
}

// The bar takes a zoom of 300 and keeps 250: oriactl and the keeper say so
// instead of reporting the profile as applied.
void TestProfiles::valueTheBarDidNotKeepIsReported()
{
    QCOMPARE(run(QStringLiteral("set zoom 300")).status, 0);
    QCOMPARE(run(QStringLiteral("profile save")).status, 0);
    const std::shared_ptr<simbar::SimBar> stubborn = bar(m_desk->bar);
    // Whenever zoom is set to 300, this listener sets it to 250 at once, so the read-back sees
    // 250.
    const int listener = stubborn->addPropertyListener(
        [weak = std::weak_ptr<simbar::SimBar>(stubborn)](simbar::CameraProperty property, std::int32_t value, bool, const void*) {
            if (property == simbar::CameraProperty::Zoom && value == 300)
                if (const auto held = weak.lock())
                    held->propertySet(simbar::CameraProperty::Zoom, 250, false);
        });

    const OriactlResult applied = run(QStringLiteral("profile apply"));
    QCOMPARE(applied.status, 1);
    // Status 1 with the differs line on standard output: the value was sent but read back
    // different.
    QVERIFY2(applied.out.contains(QStringLiteral("differs: zoom 300 reads back 250")), qPrintable(applied.out));

    LogCapture log;
    const auto watching = keeper(ProfileKeeper::Role::Window);
    replug(m_desk->bar);
    QVERIFY2(log.contains(QStringLiteral("with differences: zoom 300 reads back 250")),
             qPrintable(log.lines().join(QLatin1Char('\n'))));
    QVERIFY(!log.contains(QStringLiteral("settings)")));
    stubborn->removePropertyListener(listener);
}

void TestProfiles::keeperLeavesTheBar_data()
{
    // An empty setUp marks the upgrade row: the test takes the bar's lock itself instead of
    // running a command.
    QTest::addColumn<QString>("setUp");
    QTest::newRow("automatic application off") << "profile auto off";
    // Deletes the default profile and leaves only the named one saved below.
    QTest::newRow("only a named profile") << "profile delete";
    QTest::newRow("upgrade under way") << "";
}

void TestProfiles::keeperLeavesTheBar()
{
    QFETCH(QString, setUp);
    QCOMPARE(run(QStringLiteral("set zoom 300")).status, 0);
    QCOMPARE(run(QStringLiteral("profile save")).status, 0);
    // The named profile keeps a profile in the file even after the delete row removes the default
    // one.
    QCOMPARE(run(QStringLiteral("profile save other")).status, 0);
    std::optional<BarLock> upgrade;
    if (setUp.isEmpty()) {
        // What an upgrade of this bar holds from its start to the bar's return.
        const SimSystem::Device* device = system().device(m_desk->bar);
        // The lock is keyed by the device id taken from the device path; the optional keeps it
        // held across the replug until the test ends.
        upgrade.emplace(DShowCameraWrapper::deviceIdFromPath(device->devicePath()));
        QVERIFY(upgrade->tryLock());
    } else {
        QCOMPARE(run(setUp).status, 0);
    }
    const auto watching = keeper(ProfileKeeper::Role::Window);
    QSignalSpy restored(watching.get(), &ProfileKeeper::profileApplied);
    replug(m_desk->bar);
    // No restore signal and the power-on zoom: the keeper left the bar alone in every row.
    QCOMPARE(restored.count(), 0);
    QCOMPARE(bar(m_desk->bar)->propertyValue(simbar::CameraProperty::Zoom), 100);
}

void TestProfiles::windowAndServiceNeverBothApply()
{
    QCOMPARE(run(QStringLiteral("set zoom 300")).status, 0);
    QCOMPARE(run(QStringLiteral("profile save")).status, 0);
    // The service keeper starts first; the window keeper started later takes over applying while
    // it exists.
    const auto service = keeper(ProfileKeeper::Role::Service);
    QSignalSpy byService(service.get(), &ProfileKeeper::profileApplied);
    // No window yet: the service applies, and gives the bars up again.
    replug(m_desk->bar);
    QCOMPARE(byService.count(), 1);
    {
        const auto window = keeper(ProfileKeeper::Role::Window);
        QSignalSpy byWindow(window.get(), &ProfileKeeper::profileApplied);
        replug(m_desk->bar);
        // While the window keeper exists only it applies, and the service's count stays at 1.
        QCOMPARE(byWindow.count(), 1);
        QCOMPARE(byService.count(), 1);
    }
    // The window has gone: the service takes over.
    replug(m_desk->bar);
    QCOMPARE(byService.count(), 2);
    // The zoom of 300 confirms that the service's second apply really restored the profile.
    QCOMPARE(bar(m_desk->bar)->propertyValue(simbar::CameraProperty::Zoom), 300);
}

void TestProfiles::oneServiceAtATime()
{
    const auto first = keeper(ProfileKeeper::Role::Service);
    // Built directly instead of through keeper(), so the false result of start() can be checked.
    ProfileKeeper second(ProfileKeeper::Role::Service, kFamily, ProfileStore::defaultFolder(), m_desk->platform);
    QVERIFY(!second.start());
    // Started twice at login (user unit and autostart entry): the second
    // ends at once without a failure that would make systemd restart it.
    QVERIFY(ProfileKeeper::serviceRunning());
    const OriactlResult watch = run(QStringLiteral("watch"));
    // watch exits with status 0, not as a failure, and says why on standard error.
    QCOMPARE(watch.status, 0);
    QVERIFY(watch.err.contains(QStringLiteral("another oriactl watch is running")));
}

void TestProfiles::resumeRestoresTheBars()
{
    QCOMPARE(run(QStringLiteral("set zoom 300 brightness 150")).status, 0);
    QCOMPARE(run(QStringLiteral("profile save")).status, 0);
    const auto watching = keeper(ProfileKeeper::Role::Window);
    QSignalSpy restored(watching.get(), &ProfileKeeper::profileApplied);
    system().suspendAndResume();
    // Checked at once: right after the resume the bar has its power-on zoom, and the restore has
    // not happened yet.
    QCOMPARE(bar(m_desk->bar)->propertyValue(simbar::CameraProperty::Zoom), 100);
    // The restore comes later, so the check waits up to 5000 ms for the signal.
    QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 1, 5000);
    // Brightness confirms that more than zoom came back.
    QCOMPARE(bar(m_desk->bar)->propertyValue(simbar::CameraProperty::Brightness), 150);
}

// Uses a core application without a GUI, since these tests show no widgets.
QTEST_GUILESS_MAIN(TestProfiles)
#include "test_profiles.moc"
