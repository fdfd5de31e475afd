// The simulated system end to end: list the cameras, bind a bar, read its
// properties and run the whole command set through the extension unit, with
// hot-plug events, restarts and faults as a real bar shows them.
#include "app/modelcatalogue.h"
#include "device/camerapropertycache.h"
#include "device/dshowcamerawrapper.h"
#include "device/uvcextensionunit.h"
#include "tests/logcapture.h"
#include "platform/knownguids.h"
#include "simfixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString BarName = QStringLiteral("Velquarin Oria KX10");

// A bar opened on both channels, as the window opens it.
struct OpenedBar {
    SimDesk desk;
    DShowCameraWrapper wrapper{desk.platform.videoInputs()};
    UVCExtensionUnit unit{desk.platform.mediaSources()};
    // Shared handle to the simulated bar behind desk.bar, used to preset versions, inject faults
    // and read its settings directly, without going through the unit.
    std::shared_ptr<simbar::SimBar> bar = desk.system().bar(desk.bar);
    // Filled by BindCamera with the bar's place in the camera list; -1 until a bind succeeds.
    int index = -1;

    // Opens both channels. Because of the &&, the extension unit is opened only if the camera bind
    // succeeded, and the result is false if either step fails.
    bool open()
    {
        // Releasing first lets a test call open() again after a restart, unplug or replug: the
        // unit then looks up the device afresh instead of keeping the media source it had before.
        unit.Release();
        return wrapper.BindCamera(desk.idOf(desk.bar), BarName, index)
               && unit.InitVideoDevice(desk.idOf(desk.bar), BarName);
    }
};

}  // namespace

class TestSimulatedSystem : public QObject {
    Q_OBJECT
private slots:
    void init();
    void hotplugReportsRegisteredClasses();
    void interfacePathsFollowThePlatformForm();
    void portsAndSerialNumbersTellBarsApart();
    void videoBarsCarryTheirBranding_data();
    void videoBarsCarryTheirBranding();
    void listBindReadAndRunEveryCommand();
    void settingsReadBack_data();
    void settingsReadBack();
    void presetsMoveTheCamera();
    void restartingCommandsDropTheBarAndBringItBack_data();
    void restartingCommandsDropTheBarAndBringItBack();
    void upgradeEntryTakesTheCameraOffTheBus();
    void audioModuleUpgrade_data();
    void audioModuleUpgrade();
    void injectedFailureReachesTheCaller();
    void vanishingMidQuery();
    void oldHandlesStayDeadAfterAReplug();
    void speakerphoneVolume();
    void transferSetsAutomaticModeByItsFlag_data();
    void transferSetsAutomaticModeByItsFlag();
};

// QtTest runs init before every test function, so each one starts from pan 0, tilt 0 and zoom 100.
// presetsMoveTheCamera compares against these globals.
void TestSimulatedSystem::init()
{
    // The position is the window's, kept across wrappers.
    g_pan = 0;
    g_tilt = 0;
    g_zoom = 100;
}

// Hot-plug events are raised only for interface classes registered beforehand. Each event carries
// an arrival flag at index 0, the class GUID at index 1 and the interface path at index 2.
void TestSimulatedSystem::hotplugReportsRegisteredClasses()
{
    SimPlatform platform;
    QSignalSpy events(&platform.hotplug(), &HotplugPort::deviceInterfaceChanged);
    platform.system().plugVideoBar(0);
    // Bar 0 was plugged before any class was registered, so the spy sees nothing.
    QCOMPARE(events.count(), 0);  // nothing registered yet

    QVERIFY(platform.hotplug().registerInterfaceClass(knownguids::InterfaceClassVideoCapture));
    const int bar = platform.system().plugVideoBar(1);
    QVERIFY(platform.system().unplug(bar));
    // A handle that is already unplugged is refused, and no third event follows: the count below
    // stays at 2.
    QVERIFY(!platform.system().unplug(bar));
    QCOMPARE(events.count(), 2);
    QCOMPARE(events[0][0].toBool(), true);
    QCOMPARE(events[1][0].toBool(), false);
    QCOMPARE(events[0][1].value<Guid>(), knownguids::InterfaceClassVideoCapture);
    // The removal names the same interface path as the arrival, so a listener can match the two
    // events.
    QCOMPARE(events[1][2].toString(), events[0][2].toString());
}

// Checks the shape of the interface path only. The vendor/product prefix, the instance field and
// the class suffix are compared as literal text.
void TestSimulatedSystem::interfacePathsFollowThePlatformForm()
{
    SimDesk desk;
    const QString path = desk.system().device(desk.bar)->interfacePath();
    QVERIFY2(path.startsWith("\\\\?\\USB#VID_343B&PID_010E&MI_00#6&"), qPrintable(path));
    QVERIFY(path.endsWith("#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\GLOBAL"));
    // The four '#' parts are the bus prefix with vendor and product, the instance, and the class
    // GUID with its suffix.
    const QStringList parts = path.split('#');
    QCOMPARE(parts.size(), 4);
    // The instance has four '&' fields. The last one is the interface number: "0000" for the video
    // interface, "0002" for the microphone.
    QCOMPARE(parts[2].split('&').size(), 4);
    QCOMPARE(parts[2].split('&').last(), QStringLiteral("0000"));
    QCOMPARE(desk.system().device(desk.microphone)->interfacePath().split('#')[2].split('&').last(),
             QStringLiteral("0002"));
    // Same hardware, same name: told apart by the instance part only.
    QVERIFY(desk.idOf(desk.bar) != desk.idOf(desk.secondBar));
    // The device path is the interface path lower-cased, character for character.
    QCOMPARE(desk.system().device(desk.bar)->devicePath(), path.toLower());
}

// Each device is on a port of its own, by plug order, and keeps it when it
// restarts or comes back from its boot loader; a bar plugged as the
// branding's has a serial number, one plugged by description only the one
// given (none by default).
void TestSimulatedSystem::portsAndSerialNumbersTellBarsApart()
{
    SimPlatform platform;
    SimSystem& system = platform.system();
    // Bar 0 is plugged as the branding's and so gets a serial number. The bar plugged next from
    // the bare description gets none, and the third has "QX0815" set by hand.
    const int first = system.plugVideoBar(0);
    const int second = system.plugDevice(SimSystem::videoBarDescription(0));
    SimSystem::DeviceDescription third = SimSystem::videoBarDescription(0);
    third.serialNumber = QStringLiteral("QX0815");
    system.plugDevice(third);

    // Each call lists through a new wrapper, so each snapshot shows the system as it is at that
    // moment.
    const auto listed = [&platform] {
        QList<CameraEntry> cameras;
        DShowCameraWrapper(platform.videoInputs()).ListCameras(cameras);
        return cameras;
    };
    QList<CameraEntry> cameras = listed();
    QCOMPARE(cameras.size(), 3);
    // Ports are numbered by plug order: the first device is "1-1", the second "1-2", and so on.
    QCOMPARE(cameras[0].port, QStringLiteral("1-1"));
    QCOMPARE(cameras[1].port, QStringLiteral("1-2"));
    QCOMPARE(cameras[2].port, QStringLiteral("1-3"));
    QCOMPARE(cameras[0].serial, QStringLiteral("VQ00000001"));
    QCOMPARE(cameras[1].serial, QString());
    QCOMPARE(cameras[2].serial, QStringLiteral("QX0815"));

    // Unplugged and back, restarted: the same port.
    QVERIFY(system.unplug(first));
    QVERIFY(system.replug(first));
    // A non-zero restart delay keeps the restarted bar off the bus for a while, so the list can be
    // seen both without it and with it back.
    system.setRestartDelay(10);
    QVERIFY(system.restart(second));
    // The restarting bar is off the list right away. The bar replugged just before is already
    // back, so two of the three are listed.
    QCOMPARE(listed().size(), 2);
    // QTRY_COMPARE polls until the restarted bar has come back.
    QTRY_COMPARE(listed().size(), 3);
    cameras = listed();
    // The bar that was unplugged and replugged keeps port "1-1" and its serial number, and the
    // restarted one keeps "1-2".
    QCOMPARE(cameras[0].port, QStringLiteral("1-1"));
    QCOMPARE(cameras[0].serial, QStringLiteral("VQ00000001"));
    QCOMPARE(cameras[1].port, QStringLiteral("1-2"));
}

void TestSimulatedSystem::videoBarsCarryTheirBranding_data()
{
    QTest::addColumn<int>("productFamily");
    QTest::addColumn<int>("model");
    // Each row pairs a product family with the model index that ModelCatalogue must find for the
    // name the simulated bar reports.
    QTest::newRow("family 0") << 0 << 4;
    QTest::newRow("family 1") << 1 << 5;
}

// oria-sim plugs one bar of the configured branding: the device list must
// accept it by vendor ID and name token, and the model lookup must know it.
void TestSimulatedSystem::videoBarsCarryTheirBranding()
{
    QFETCH(int, productFamily);
    QFETCH(int, model);
    SimPlatform platform;
    platform.system().plugVideoBar(productFamily);
    QList<CameraEntry> cameras;
    // ListCameras returns the number of cameras it accepted. Exactly one means the branded bar
    // passed both the vendor check and the name-token check.
    QCOMPARE(DShowCameraWrapper(platform.videoInputs()).ListCameras(cameras), 1);

    const ModelCatalogue::Branding branding = ModelCatalogue::brandingFor(productFamily);
    // The token must appear with the exact case. An upper-cased name would fail here.
    QVERIFY2(cameras[0].name.contains(branding.cameraNameToken, Qt::CaseSensitive), qPrintable(cameras[0].name));
    quint32 vendorId = 0;
    quint32 productId = 0;
    // The vendor ID comes from the camera's id string, not from its name, so both parts of the
    // device list's check are covered.
    QVERIFY(ModelCatalogue::parseVendorProduct(cameras[0].id, &vendorId, &productId));
    QCOMPARE(vendorId, branding.vendorId);
    QCOMPARE(ModelCatalogue::modelIndexForName(cameras[0].name), model);
}

void TestSimulatedSystem::listBindReadAndRunEveryCommand()
{
    OpenedBar opened;
    // Versions and the state value are set on the simulated bar before any query, so the values
    // read back can only come from the bar's answers.
    opened.bar->setFirmwareVersion({3, 1, 20});
    opened.bar->setAudioVersion({2, 0, 5});
    opened.bar->setState84(7);
    // The capture must exist before the calls whose log lines are checked at the end.
    LogCapture log;

    QList<CameraEntry> cameras;
    opened.wrapper.ListCameras(cameras);
    // The bar is listed first, so its entry carries the same id the desk hands out for it.
    QCOMPARE(cameras.first().id, opened.desk.idOf(opened.desk.bar));
    QVERIFY(opened.open());
    QVERIFY(opened.wrapper.ReadCameraProperties(opened.index));
    // 170 is the pan maximum the simulated bar reports. Reading it shows that ReadCameraProperties
    // filled the cached properties.
    QCOMPARE(opened.wrapper.properties().pan.maximum, 170);

    QString firmware;
    QString audio;
    int state84 = 0;
    QVERIFY(opened.unit.QueryFirmwareVersion(firmware));
    QVERIFY(opened.unit.QueryAudioVersion(audio));
    QVERIFY(opened.unit.QueryState84(state84));
    // Each version triple comes back as a dotted string: {3, 1, 20} becomes "3.1.20".
    QCOMPARE(firmware, QStringLiteral("3.1.20"));
    QCOMPARE(audio, QStringLiteral("2.0.5"));
    QCOMPARE(state84, 7);
    QVERIFY(opened.unit.StartAudioUpgrade());

    // Each fragment comes from a different step: listing, binding, reading the properties and
    // finding the extension node. They are matched as substrings of the captured log.
    for (const char* line : {"usb camera name:", "get camera name:", "directshow camera info:", "Zoom--->",
                             "Saturation--->", "uvc camera index:", "uvc path:", "found one ext uint node"})
        QVERIFY2(log.contains(line), line);
    // No step along the way logged a failed platform call.
    QVERIFY(!log.contains("failed, Error code"));
}

void TestSimulatedSystem::settingsReadBack_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("value");
    // Each row sets one value and expects the same value back from the matching query.
    // TrackingEffect and MaxZoom use out-parameter types other than int, so they are handled
    // outside the map.
    QTest::newRow("hdr") << "Hdr" << 1;
    QTest::newRow("anti-flicker") << "AntiFlicker" << 2;
    QTest::newRow("shut") << "Shut" << 1;
    QTest::newRow("mirror") << "Mirror" << 1;
    QTest::newRow("tracking mode") << "TrackingMode" << 2;
    QTest::newRow("tracking effect") << "TrackingEffect" << 0;
    QTest::newRow("tracking speed") << "TrackingSpeed" << 2;
    QTest::newRow("agc") << "Agc" << 3;
    QTest::newRow("max zoom") << "MaxZoom" << 800;
}

void TestSimulatedSystem::settingsReadBack()
{
    QFETCH(QString, setting);
    QFETCH(int, value);
    OpenedBar opened;
    QVERIFY(opened.open());
    UVCExtensionUnit& u = opened.unit;
    using Set = bool (UVCExtensionUnit::*)(int);
    using Query = bool (UVCExtensionUnit::*)(int&);
    const QMap<QString, QPair<Set, Query>> methods{
        {"Hdr", {&UVCExtensionUnit::SetHdr, &UVCExtensionUnit::QueryHdr}},
        {"AntiFlicker", {&UVCExtensionUnit::SetAntiFlicker, &UVCExtensionUnit::QueryAntiFlicker}},
        {"Shut", {&UVCExtensionUnit::SetShut, &UVCExtensionUnit::QueryShut}},
        {"Mirror", {&UVCExtensionUnit::SetMirror, &UVCExtensionUnit::QueryMirror}},
        {"TrackingMode", {&UVCExtensionUnit::SetTrackingMode, &UVCExtensionUnit::QueryTrackingMode}},
        {"TrackingSpeed", {&UVCExtensionUnit::SetTrackingSpeed, &UVCExtensionUnit::QueryTrackingSpeed}},
        {"Agc", {&UVCExtensionUnit::SetAgc, &UVCExtensionUnit::QueryAgc}},
    };
    // Starts at -1 so that a query that succeeds without writing its out-value still fails the
    // final compare.
    int readBack = -1;
    if (setting == "TrackingEffect") {
        // Starts at 99, which is not a row value, for the same reason as readBack.
        unsigned effect = 99;
        QVERIFY(u.SetTrackingEffect(value));
        QVERIFY(u.QueryTrackingEffect(effect));
        readBack = int(effect);
    } else if (setting == "MaxZoom") {
        unsigned short zoom = 0;
        QVERIFY(u.SetMaxZoom(value));
        QVERIFY(u.QueryMaxZoom(zoom));
        readBack = zoom;
    } else {
        // Every row name other than the two handled above is a key of the map.
        const auto pair = methods.value(setting);
        QVERIFY((u.*pair.first)(value));
        QVERIFY((u.*pair.second)(readBack));
    }
    QCOMPARE(readBack, value);
}

void TestSimulatedSystem::presetsMoveTheCamera()
{
    OpenedBar opened;
    QVERIFY(opened.open());
    // Control 0 drives g_pan and control 3 drives g_zoom, as the compares at the end show. The
    // camera is moved to pan 30, zoom 300 and that position is saved as preset 1.
    QVERIFY(opened.wrapper.SetCameraControl(0, 30));
    QVERIFY(opened.wrapper.SetCameraControl(3, 300));
    QVERIFY(opened.unit.SavePreset(1));
    // The camera is moved away before loading, so only LoadPreset can bring back 30 and 300.
    QVERIFY(opened.wrapper.SetCameraControl(0, -50));
    QVERIFY(opened.wrapper.SetCameraControl(3, 100));
    QVERIFY(opened.unit.LoadPreset(1));
    // The Get calls copy the bar's current position into the globals that the compares read.
    QVERIFY(opened.wrapper.GetCameraControl(0));
    QVERIFY(opened.wrapper.GetCameraControl(3));
    QCOMPARE(g_pan, 30);
    QCOMPARE(g_zoom, 300);
}

void TestSimulatedSystem::restartingCommandsDropTheBarAndBringItBack_data()
{
    QTest::addColumn<bool>("factoryReset");
    // Both commands restart the bar. The rows differ in what survives the restart.
    QTest::newRow("hd mode") << false;
    QTest::newRow("factory reset") << true;
}

void TestSimulatedSystem::restartingCommandsDropTheBarAndBringItBack()
{
    QFETCH(bool, factoryReset);
    OpenedBar opened;
    // 30 is the restart delay handed to the system; the wait below allows up to 2000 ms for the
    // bar's removal and return.
    opened.desk.system().setRestartDelay(30);
    // Registering before the spy is created and before the bar is opened means both the removal
    // and the arrival are reported.
    opened.desk.platform.hotplug().registerInterfaceClass(knownguids::InterfaceClassVideoCapture);
    QSignalSpy events(&opened.desk.platform.hotplug(), &HotplugPort::deviceInterfaceChanged);
    QSignalSpy reInit(&opened.unit, &UVCExtensionUnit::reInitUvc);
    QVERIFY(opened.open());
    // The mirror is set before the restart so that a factory reset, which clears it, can be told
    // apart from the HD-mode restart, which keeps it.
    QVERIFY(opened.unit.SetMirror(1));

    QVERIFY(factoryReset ? opened.unit.RestoreFactoryDefaults() : opened.unit.SetHdMode(1));
    int value = -1;
    // The bar is off the bus, so the query gets no answer, and that failed call raises reInitUvc
    // exactly once.
    QVERIFY(!opened.unit.QueryMirror(value));  // restarting: no answer
    QCOMPARE(reInit.count(), 1);
    // The removal (false) comes first, then the arrival (true).
    QTRY_COMPARE_WITH_TIMEOUT(events.count(), 2, 2000);
    QCOMPARE(events[0][0].toBool(), false);
    QCOMPARE(events[1][0].toBool(), true);

    // The handles opened before the restart belong to a device that has gone, so both channels are
    // opened again.
    QVERIFY(opened.open());
    QVERIFY(opened.unit.QueryMirror(value));
    // Factory reset: mirror and HD mode both read 0. HD-mode restart: both read 1.
    QCOMPARE(value, factoryReset ? 0 : 1);
    QVERIFY(opened.unit.QueryHdMode(value));
    QCOMPARE(value, factoryReset ? 0 : 1);
}

void TestSimulatedSystem::upgradeEntryTakesTheCameraOffTheBus()
{
    OpenedBar opened;
    opened.desk.platform.hotplug().registerInterfaceClass(knownguids::InterfaceClassVideoCapture);
    QSignalSpy events(&opened.desk.platform.hotplug(), &HotplugPort::deviceInterfaceChanged);
    QVERIFY(opened.open());
    // Entering upgrade mode takes the bar off the bus and does not bring it back: one removal
    // event, and the bar's id is missing from a new listing.
    QVERIFY(opened.unit.EnterUpgradeMode());
    QTRY_COMPARE(events.count(), 1);
    QCOMPARE(events[0][0].toBool(), false);
    QList<CameraEntry> cameras;
    opened.wrapper.ListCameras(cameras);
    for (const CameraEntry& camera : cameras) QVERIFY(camera.id != opened.desk.idOf(opened.desk.bar));
}

void TestSimulatedSystem::audioModuleUpgrade_data()
{
    QTest::addColumn<bool>("moduleSucceeds");
    // setAudioUpgradeOutcome below decides whether the bar's final status reports success or
    // failure after the "working" answers.
    QTest::newRow("module takes the image") << true;
    QTest::newRow("module reports failure") << false;
}

// The whole audio-module exchange against the bar: start, image, status.
void TestSimulatedSystem::audioModuleUpgrade()
{
    QFETCH(bool, moduleSucceeds);
    QTemporaryDir dir;
    // The name is built from UTF-8 bytes and handed to SendAudioImage as UTF-8, so the image must
    // be found under a non-ASCII path.
    const QString path = dir.filePath(QString::fromUtf8("xmos \xc3\xa9.dfu"));  // a non-ASCII name
    QFile image(path);
    QVERIFY(image.open(QIODevice::WriteOnly));
    QCOMPARE(image.write(QByteArray(1000, 'x')), qint64(1000));
    image.close();

    OpenedBar opened;
    QVERIFY(opened.open());
    opened.bar->setAudioUpgradeOutcome(moduleSucceeds, 3);
    int pauses = 0;
    // A Pause whose callback only counts, so the wait between status requests costs no real time
    // and the number of waits can be checked.
    Pause counted([&pauses](int) { ++pauses; });
    counted.begin();
    // The unit waits through this Pause object instead of its own.
    opened.unit.setPause(&counted);
    QVERIFY(opened.unit.StartAudioUpgrade());
    QVERIFY(!opened.unit.SendAudioImage(path.toUtf8()).failed());
    // All 1000 bytes reached the bar: the packets together carried the whole file.
    QCOMPARE(opened.bar->receivedAudioImageSize(), std::size_t(1000));
    // The wait succeeds exactly when the bar was told to report success.
    QCOMPARE(!opened.unit.WaitAudioUpgradeResult().failed(), moduleSucceeds);
    QCOMPARE(pauses, 3);  // the bar answers "working" three times first
}

void TestSimulatedSystem::injectedFailureReachesTheCaller()
{
    OpenedBar opened;
    QVERIFY(opened.open());
    QSignalSpy reInit(&opened.unit, &UVCExtensionUnit::reInitUvc);
    LogCapture log;
    // Only the next transfer fails, with this status. The one after it goes through again.
    opened.bar->failNextTransfers(1, Status(0x8007001F));
    // The failed call raises reInitUvc once and logs the status as lower-case hex.
    QVERIFY(!opened.unit.SetHdr(1));
    QCOMPARE(reInit.count(), 1);
    QVERIFY(log.contains("ks_control->KsProperty(...) failed, Error code: 0x8007001f"));
    // The failed write did not change the bar: its HDR setting is still 0.
    QCOMPARE(int(opened.bar->settings().hdr), 0);
    // No reopen is needed before this call, since only one failure was injected.
    QVERIFY(opened.unit.SetHdr(1));
}

void TestSimulatedSystem::vanishingMidQuery()
{
    OpenedBar opened;
    opened.desk.platform.hotplug().registerInterfaceClass(knownguids::InterfaceClassVideoCapture);
    QSignalSpy events(&opened.desk.platform.hotplug(), &HotplugPort::deviceInterfaceChanged);
    QVERIFY(opened.open());
    QSignalSpy reInit(&opened.unit, &UVCExtensionUnit::reInitUvc);
    // The bar disappears after one more transfer, so the query's write succeeds and its read finds
    // no device.
    opened.bar->vanishAfterTransfers(1);  // the write goes through, the read does not
    int value = 5;
    QVERIFY(!opened.unit.QueryHdr(value));
    // A failed query leaves its out-value as it was.
    QCOMPARE(value, 5);
    QCOMPARE(reInit.count(), 1);
    QTRY_COMPARE(events.count(), 1);
    // Opening fails while the bar is off the bus.
    QVERIFY(!opened.open());  // gone until plugged in again
    QVERIFY(opened.desk.system().replug(opened.desk.bar));
    QVERIFY(opened.open());
    QVERIFY(opened.unit.QueryHdr(value));  // and it answers again
}

void TestSimulatedSystem::oldHandlesStayDeadAfterAReplug()
{
    OpenedBar opened;
    QVERIFY(opened.open());
    // Unplugging and replugging without opening again leaves the unit and the wrapper with handles
    // from before the removal.
    opened.desk.system().unplug(opened.desk.bar);
    opened.desk.system().replug(opened.desk.bar);
    // The media source opened before the removal belongs to a device that is gone.
    QVERIFY(!opened.unit.SetHdr(1));
    // The camera channel's old binding fails in the same way as the unit's.
    QVERIFY(!opened.wrapper.SetCameraControl(0, 1));
    QVERIFY(opened.open());
    QVERIFY(opened.unit.SetHdr(1));
}

void TestSimulatedSystem::speakerphoneVolume()
{
    SimDesk desk;
    AudioOutputPort& audio = desk.platform.audioOutputs();
    const QStringList names = audio.playbackDevices();
    // Each of the desk's two bars adds one speakerphone playback device.
    QCOMPARE(names.filter("Speakerphone").size(), 2);
    const int speakerphone = names.indexOf("Speakerphone (Velquarin Oria KX10)");
    // Greater than 0: another playback device comes before the bar's speakerphone in the list.
    QVERIFY(speakerphone > 0);
    QVERIFY(audio.setVolume(speakerphone, 35));
    int percent = 0;
    QVERIFY(audio.volume(speakerphone, percent));
    QCOMPARE(percent, 35);
    // An index one past the last device is refused.
    QVERIFY(!audio.setVolume(names.size(), 10));
    desk.system().unplug(desk.bar);
    desk.system().unplug(desk.secondBar);
    // Unplugging both bars removes both speakerphones from the list.
    QCOMPARE(audio.playbackDevices().filter("Speakerphone").size(), 0);
}

void TestSimulatedSystem::transferSetsAutomaticModeByItsFlag_data()
{
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<bool>("automatic");
    QTest::newRow("auto") << VideoPropertyTransfer::FlagAuto << true;
    // FlagAuto decides on its own: with FlagManual set as well, the property still ends up
    // automatic.
    QTest::newRow("auto with the manual bit") << (VideoPropertyTransfer::FlagAuto | VideoPropertyTransfer::FlagManual)
                                              << true;
    QTest::newRow("manual") << VideoPropertyTransfer::FlagManual << false;
}

// The simulated and the Linux filters read a set's flags the same way: the
// automatic bit switches the automatic mode on, whatever else is set.
void TestSimulatedSystem::transferSetsAutomaticModeByItsFlag()
{
    QFETCH(quint32, flags);
    QFETCH(bool, automatic);
    OpenedBar opened;
    QVERIFY(opened.open());
    // The wrapper's binding is released and the bar is bound again by index, so the test holds the
    // capture filter and can send it a raw property transfer.
    opened.wrapper.ReleaseCamera();
    std::unique_ptr<CaptureFilter> filter;
    QVERIFY(opened.wrapper.BindCameraByIndex(opened.index, filter));

    VideoPropertyTransfer request;
    request.propertySet = knownguids::VideoProcAmpPropertySet;
    // 2 is the property id on the proc-amp set; the simulated bar is queried for Hue below.
    request.id = 2;  // hue
    request.type = VideoPropertyTransfer::TypeSet;
    request.value = 10;
    request.flags = flags;
    // The request is sent in its encoded byte form, the same buffer a filter receives.
    VideoPropertyTransfer::Bytes buffer = request.encode();
    std::uint32_t returned = 0;
    QCOMPARE(filter->transferProperty(buffer, returned), status::Ok);
    std::int32_t value = 0;
    // Starts at the opposite of the expected mode, so propertyGet must write it for the compare to
    // pass.
    bool isAutomatic = !automatic;
    QCOMPARE(opened.bar->propertyGet(simbar::CameraProperty::Hue, value, isAutomatic), status::Ok);
    QCOMPARE(isAutomatic, automatic);
}

// QTEST_GUILESS_MAIN runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestSimulatedSystem)
#include "test_simulatedsystem.moc"
