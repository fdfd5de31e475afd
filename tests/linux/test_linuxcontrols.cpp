// The camera and colour properties over V4L2 controls on a fake kernel: ranges
// in the program's units, transfers, failures as statuses, changes made
// elsewhere, and busy controls tried again.
#include "platform/hotplug.h"  // Guid as a column of a test table
#include "platform/linux/busyretry.h"
#include "platform/linux/v4l2controls.h"
#include "tests/linux/linuxplatformfixtures.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <cerrno>
#include <linux/videodev2.h>

using namespace linuxtest;

// QTest data tables keep their cells as QVariant, so VideoPropertyGroup must be declared a
// metatype before it can be a column.
Q_DECLARE_METATYPE(VideoPropertyGroup)

class TestLinuxControls : public QObject {
    Q_OBJECT

private slots:
    void reportsRangesInProgramUnits_data();
    void reportsRangesInProgramUnits();
    void controlsNotAdjustableAreNotOffered_data();
    void controlsNotAdjustableAreNotOffered();
    void arcSecondsRoundToWholeDegrees_data();
    void arcSecondsRoundToWholeDegrees();
    void setsAndReadsPropertiesThroughTransfers_data();
    void setsAndReadsPropertiesThroughTransfers();
    void propertyFailuresBecomeErrnoStatuses_data();
    void propertyFailuresBecomeErrnoStatuses();
    void changesMadeThroughOtherHandlesAreReported_data();
    void changesMadeThroughOtherHandlesAreReported();
    void busyControlsAreTriedAgain_data();
    void busyControlsAreTriedAgain();
};

void TestLinuxControls::reportsRangesInProgramUnits_data()
{
    QTest::addColumn<VideoPropertyGroup>("group");
    QTest::addColumn<int>("id");
    QTest::addColumn<QVector<int>>("expected");  // minimum, maximum, step, default, flags

    const auto camera = VideoPropertyGroup::CameraControl;
    const auto procAmp = VideoPropertyGroup::VideoProcAmp;
    // The kernel reports pan and tilt in arc-seconds (-612000..612000 for pan).
    QTest::newRow("pan in degrees") << camera << 0 << QVector<int>{-170, 170, 1, 0, 2};
    QTest::newRow("tilt in degrees") << camera << 1 << QVector<int>{-30, 90, 1, 0, 2};
    QTest::newRow("zoom in hundredths") << camera << 3 << QVector<int>{100, 500, 10, 100, 2};
    QTest::newRow("brightness") << procAmp << 0 << QVector<int>{0, 255, 1, 128, 2};
    // Flags 3 is manual plus automatic: hue's automatic switch is offered along with its range.
    QTest::newRow("hue, with its automatic mode") << procAmp << 2 << QVector<int>{-180, 180, 1, 0, 3};
    QTest::newRow("sharpness") << procAmp << 4 << QVector<int>{0, 15, 1, 8, 2};
}

void TestLinuxControls::reportsRangesInProgramUnits()
{
    QFETCH(VideoPropertyGroup, group);
    QFETCH(int, id);
    QFETCH(QVector<int>, expected);

    FakeKernel kernel;
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    std::unique_ptr<CaptureFilter> filter = bindFirst(kernel);
    QVERIFY(filter);
    VideoPropertyRange range;
    // getRange fills the range in place; only a status of Ok means its fields hold the control's
    // values.
    QCOMPARE(filter->getRange(group, id, range), status::Ok);
    // The five fields go into a vector in the column's order, so one comparison covers the whole
    // row.
    QCOMPARE((QVector<int>{range.minimum, range.maximum, range.step, range.defaultValue, range.flags}), expected);
}

void TestLinuxControls::controlsNotAdjustableAreNotOffered_data()
{
    QTest::addColumn<quint32>("flags");
    QTest::newRow("read-only") << quint32(V4L2_CTRL_FLAG_READ_ONLY);
    QTest::newRow("write-only") << quint32(V4L2_CTRL_FLAG_WRITE_ONLY);
    QTest::newRow("inactive") << quint32(V4L2_CTRL_FLAG_INACTIVE);
    QTest::newRow("disabled") << quint32(V4L2_CTRL_FLAG_DISABLED);
}

// A control the kernel flags as not adjustable has no range to offer, and an
// automatic switch so flagged is no automatic mode.
void TestLinuxControls::controlsNotAdjustableAreNotOffered()
{
    QFETCH(quint32, flags);
    FakeKernel kernel;
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    // Pan and the hue automatic switch get the same flag, so each row checks a plain control and
    // an automatic switch together.
    kernel.setControlFlags(QStringLiteral("/dev/video0"), V4L2_CID_PAN_ABSOLUTE, flags);
    kernel.setControlFlags(QStringLiteral("/dev/video0"), V4L2_CID_HUE_AUTO, flags);
    const std::unique_ptr<CaptureFilter> filter = bindFirst(kernel);
    QVERIFY(filter);
    VideoPropertyRange range;
    // Pan is refused outright: the status carries errno 13 in its low bits.
    QCOMPARE(quint32(filter->getRange(VideoPropertyGroup::CameraControl, 0, range)), 0x8007000Du);  // EACCES
    // Hue itself keeps its range; only its automatic switch was flagged.
    QCOMPARE(filter->getRange(VideoPropertyGroup::VideoProcAmp, 2, range), status::Ok);
    QCOMPARE(range.flags, std::int32_t(VideoPropertyTransfer::FlagManual));  // hue without its automatic mode
}

void TestLinuxControls::arcSecondsRoundToWholeDegrees_data()
{
    QTest::addColumn<int>("arcSeconds");
    QTest::addColumn<int>("degrees");
    // 5400 / 3600 = 1.5, which rounds away from zero to 2, where cutting would give 1.
    QTest::newRow("1.5 degrees") << 5400 << 2;
    // The negative case rounds the same way: -1.5 goes to -2, not -1.
    QTest::newRow("-1.5 degrees") << -5400 << -2;
    // 1799 / 3600 lies just below 0.5, so it rounds to 0.
    QTest::newRow("just under half a degree") << 1799 << 0;
}

// A camera that moved by itself may stand between whole degrees; the value
// is rounded, not cut.
void TestLinuxControls::arcSecondsRoundToWholeDegrees()
{
    QFETCH(int, arcSeconds);
    QFETCH(int, degrees);
    FakeKernel kernel;
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    // The raw arc-second value is planted in the kernel as though the camera had moved by itself,
    // off the whole-degree grid.
    kernel.reportRawValue(QStringLiteral("/dev/video0"), V4L2_CID_PAN_ABSOLUTE, arcSeconds);
    const std::unique_ptr<CaptureFilter> filter = bindFirst(kernel);
    QVERIFY(filter);
    std::int32_t value = 0;
    std::int32_t flags = 0;
    // getValue converts arc-seconds to degrees on the way out; flags is filled too but not checked
    // here.
    QCOMPARE(filter->getValue(VideoPropertyGroup::CameraControl, 0, value, flags), status::Ok);
    QCOMPARE(value, degrees);
}

void TestLinuxControls::setsAndReadsPropertiesThroughTransfers_data()
{
    QTest::addColumn<Guid>("propertySet");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("readBack");
    QTest::addColumn<int>("readFlags");
    QTest::addColumn<QString>("logged");

    const Guid camera = knownguids::CameraControlPropertySet;
    const Guid procAmp = knownguids::VideoProcAmpPropertySet;
    QTest::newRow("pan 45 degrees") << camera << 0 << 45 << 2 << 45 << 2 << QString();
    QTest::newRow("pan -170 degrees, the end stop") << camera << 0 << -170 << 2 << -170 << 2 << QString();
    // -200 lies below tilt's minimum of -30, so the value stored and read back is the end stop.
    QTest::newRow("tilt beyond the end stop is clamped") << camera << 1 << -200 << 2 << -30 << 2 << QString();
    // Zoom steps by 10 from 100, so 333 lands on 330.
    QTest::newRow("zoom onto the step grid") << camera << 3 << 333 << 2 << 330 << 2 << QString();
    QTest::newRow("brightness") << procAmp << 0 << 200 << 2 << 200 << 2 << QString();
    // In automatic mode the camera picks the value, so only the flags are compared for this row.
    QTest::newRow("hue automatic switches hue auto on") << procAmp << 2 << 30 << 1 << 0 << 1 << QString();
    QTest::newRow("hue manual") << procAmp << 2 << 30 << 2 << 30 << 2 << QString();
    // Sharpness has no automatic mode: the request falls back to setting 12, logs an info message,
    // and reads back as manual.
    QTest::newRow("sharpness automatic: no such mode, the value is set")
        << procAmp << 4 << 12 << 1 << 12 << 2
        << QStringLiteral("v4l2: sharpness has no automatic mode, value 12 set instead");
}

void TestLinuxControls::setsAndReadsPropertiesThroughTransfers()
{
    QFETCH(Guid, propertySet);
    QFETCH(int, id);
    QFETCH(int, value);
    QFETCH(int, flags);
    QFETCH(int, readBack);
    QFETCH(int, readFlags);
    QFETCH(QString, logged);

    FakeKernel kernel;
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    std::unique_ptr<CaptureFilter> filter = bindFirst(kernel);
    QVERIFY(filter);
    // The transfer path is used only when the filter offers it, so the test stops here otherwise.
    QVERIFY(filter->offersPropertyTransfer());

    VideoPropertyTransfer set;
    set.propertySet = propertySet;
    set.id = std::uint32_t(id);
    set.type = VideoPropertyTransfer::TypeSet;
    set.value = value;
    set.flags = std::uint32_t(flags);
    set.capabilities = std::uint32_t(flags);
    // encode packs the transfer into the fixed byte buffer that transferProperty reads and, for a
    // get, overwrites with the answer.
    VideoPropertyTransfer::Bytes buffer = set.encode();
    std::uint32_t returned = 0;
    // ignoreMessage has to be registered before the call that logs, and an expected message that
    // never appears fails the test.
    if (!logged.isEmpty())
        QTest::ignoreMessage(QtInfoMsg, qPrintable(logged));
    QCOMPARE(filter->transferProperty(buffer, returned), status::Ok);

    // The get keeps the set's property set and id, then clears the value, so a matching answer can
    // only come from the device.
    VideoPropertyTransfer get = set;
    get.type = VideoPropertyTransfer::TypeGet;
    get.value = 0;
    get.flags = VideoPropertyTransfer::FlagManual;
    buffer = get.encode();
    QCOMPARE(filter->transferProperty(buffer, returned), status::Ok);
    // A get writes the whole transfer back, so the count returned is its full byte size.
    QCOMPARE(returned, std::uint32_t(VideoPropertyTransfer::ByteSize));
    const VideoPropertyTransfer answer = VideoPropertyTransfer::decode(buffer);
    // An automatic value is whatever the camera chose, so it is compared only when manual flags
    // come back.
    if (readFlags == int(VideoPropertyTransfer::FlagManual))
        QCOMPARE(answer.value, readBack);
    QCOMPARE(int(answer.flags), readFlags);

    // Destroying the filter must close every node it opened; anything left open shows as a nonzero
    // count.
    filter.reset();
    QCOMPARE(kernel.openDescriptors(), 0);
}

void TestLinuxControls::propertyFailuresBecomeErrnoStatuses_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<quint32>("expected");
    QTest::addColumn<QString>("logged");

    // Pan 10 degrees is 10 * 3600 = 36000 arc-seconds, the raw value named in the warning.
    QTest::newRow("camera stalls the request: EPIPE")
        << QStringLiteral("stall") << 0x80070020u << QStringLiteral("v4l2: setting pan to 36000 failed: Broken pipe");
    QTest::newRow("camera unplugged while bound: ENODEV") << QStringLiteral("unplug") << 0x80070013u << QString();
}

void TestLinuxControls::propertyFailuresBecomeErrnoStatuses()
{
    QFETCH(QString, fault);
    QFETCH(quint32, expected);
    QFETCH(QString, logged);

    FakeKernel kernel;
    simbar::SimBar& bar = kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    std::unique_ptr<CaptureFilter> filter = bindFirst(kernel);
    QVERIFY(filter);
    if (fault == QLatin1String("stall"))
        bar.failNextTransfers(1, status::GeneralFailure);
    else
        kernel.unplugCamera(0);

    VideoPropertyTransfer set;
    set.propertySet = knownguids::CameraControlPropertySet;
    set.id = 0;
    set.type = VideoPropertyTransfer::TypeSet;
    set.value = 10;
    set.flags = VideoPropertyTransfer::FlagManual;
    VideoPropertyTransfer::Bytes buffer = set.encode();
    std::uint32_t returned = 0;
    // The unplug row fixes only the start of the warning, since its end carries the system's text
    // for the errno.
    QTest::ignoreMessage(QtWarningMsg, logged.isEmpty() ? QRegularExpression(QStringLiteral("^v4l2: setting pan"))
                                                        : QRegularExpression(QRegularExpression::escape(logged)));
    QCOMPARE(quint32(filter->transferProperty(buffer, returned)), expected);
    // A failed transfer writes nothing back, so returned stays 0.
    QCOMPARE(returned, 0u);
    VideoPropertyRange range;
    // After an unplug even a range query reaches the kernel and fails with the same ENODEV status.
    if (fault == QLatin1String("unplug")) {
        QTest::ignoreMessage(QtWarningMsg, "v4l2: VIDIOC_QUERYCTRL of pan failed: No such device");
        QCOMPARE(quint32(filter->getRange(VideoPropertyGroup::CameraControl, 0, range)), expected);
    }
}

void TestLinuxControls::changesMadeThroughOtherHandlesAreReported_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("value");  // in the program's units
    QTest::newRow("zoom") << int(VideoPropertyGroup::CameraControl) << 3 << 250;
    QTest::newRow("pan, arc-seconds to degrees") << int(VideoPropertyGroup::CameraControl) << 0 << -40;
    QTest::newRow("tilt") << int(VideoPropertyGroup::CameraControl) << 1 << 12;
    QTest::newRow("saturation") << int(VideoPropertyGroup::VideoProcAmp) << 3 << 77;
}

void TestLinuxControls::changesMadeThroughOtherHandlesAreReported()
{
    QFETCH(int, group);
    QFETCH(int, id);
    QFETCH(int, value);
    FakeKernel kernel;
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    // Two descriptors on the same node, each with its own controls object, stand for two users of
    // one camera.
    const int watching = kernel.openNode(QStringLiteral("/dev/video0"));
    const int other = kernel.openNode(QStringLiteral("/dev/video0"));
    V4l2Controls watcher(kernel, watching);
    V4l2Controls changer(kernel, other);
    // Only the watcher subscribes; the changer never reads events.
    QVERIFY(watcher.subscribeChanges());
    std::optional<PropertyChange> change;

    // The watching handle's own change does not come back to it.
    QCOMPARE(watcher.setManual(VideoPropertyGroup(group), id, value), status::Ok);
    // nextChange returns false when no event waits, which proves the watcher's own set was not
    // echoed.
    QVERIFY(!watcher.nextChange(&change));
    QCOMPARE(changer.setManual(VideoPropertyGroup(group), id, value), status::Ok);
    QVERIFY(watcher.nextChange(&change));
    QVERIFY(change);
    QCOMPARE(int(change->group), group);
    QCOMPARE(change->id, id);
    // The value arrives in program units: the pan row gives -40 degrees although the kernel holds
    // arc-seconds.
    QCOMPARE(change->value, value);
    // Each change is delivered once; taking it empties the queue.
    QVERIFY(!watcher.nextChange(&change));
}

void TestLinuxControls::busyControlsAreTriedAgain_data()
{
    QTest::addColumn<bool>("extensionUnit");
    QTest::addColumn<int>("busyAnswers");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("pan, busy twice") << false << 2 << true;
    // kBusyRetryAttempts busy answers use up every try, so the request fails; two leave a later
    // try that succeeds.
    QTest::newRow("pan, busy throughout") << false << kBusyRetryAttempts << false;
    QTest::newRow("extension unit, busy twice") << true << 2 << true;
    QTest::newRow("extension unit, busy throughout") << true << kBusyRetryAttempts << false;
}

// A request the camera answers EBUSY (an asynchronous control still being
// carried out) is tried again a few times before it counts as a failure,
// and only then asks for a re-open.
void TestLinuxControls::busyControlsAreTriedAgain()
{
    QFETCH(bool, extensionUnit);
    QFETCH(int, busyAnswers);
    QFETCH(bool, succeeds);
    FakeKernel kernel;
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    const QString devNode = QStringLiteral("/dev/video0");
    if (extensionUnit) {
        LinuxMediaSources sources(kernel);
        UVCExtensionUnit unit(sources);
        // The spy is attached before the camera opens, so every re-open request is counted.
        QSignalSpy reopens(&unit, &UVCExtensionUnit::reInitUvc);
        QVERIFY(openFirstCamera(kernel, unit));
        kernel.answerBusy(devNode, busyAnswers);
        QCOMPARE(unit.SetMirror(1), succeeds);
        // Only a failure after all tries asks for a re-open; a request that succeeded on a later
        // try emits none.
        QCOMPARE(reopens.count(), succeeds ? 0 : 1);
        // The extension-unit rows end here; the rest checks the property transfer path with the
        // same busy answers.
        return;
    }
    const std::unique_ptr<CaptureFilter> filter = bindFirst(kernel);
    QVERIFY(filter);
    kernel.answerBusy(devNode, busyAnswers);
    VideoPropertyTransfer request;
    request.propertySet = knownguids::CameraControlPropertySet;
    request.id = 0;  // pan
    request.type = VideoPropertyTransfer::TypeSet;
    request.value = 10;
    request.flags = VideoPropertyTransfer::FlagManual;
    VideoPropertyTransfer::Bytes buffer = request.encode();
    std::uint32_t returned = 0;
    const Status result = filter->transferProperty(buffer, returned);
    // 0x80070010 carries errno 16, EBUSY, in its low bits.
    QCOMPARE(quint32(result), succeeds ? quint32(status::Ok) : 0x80070010u);  // EBUSY
}

QTEST_GUILESS_MAIN(TestLinuxControls)
#include "test_linuxcontrols.moc"
