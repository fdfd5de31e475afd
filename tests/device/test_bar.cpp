/*
 * Checks Bar, which opens one camera through both its standard properties and its extension unit,
 * against the simulated desk. rangeRule calls the static BarSettings::checkRange with a fixed 100
 * to 500 range, one row per case. The other tests list cameras with DShowCameraWrapper, open the
 * first one with Bar::open, then apply, read, follow changes or close. They watch the
 * settingChanged signal and the simulated bar's own state to see what reached the device.
 */
#include "device/bar.h"
#include "device/barsettings.h"
#include "platform/sim/bar/simbar.h"
#include "tests/device/simfixture.h"

#include <QtTest>

#include <optional>

using simbar::CameraProperty;

// A bar opened through Bar: the one range rule, the read-back, and the
// changes it reports.
class TestBar : public QObject {
    Q_OBJECT
private slots:
    void rangeRule_data();
    void rangeRule();
    void writesAndChangesElsewhereAreReported();
    void restartingSettingIsSentAlone();
    void openReportsEachChannel();
};

void TestBar::rangeRule_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("told");  // whether the bar told a range (100 to 500)
    QTest::addColumn<int>("value");
    // verdict holds a RangeCheck::Verdict cast to int so the table can store it; allowed is what
    // allows() must return for that verdict.
    QTest::addColumn<int>("verdict");
    QTest::addColumn<bool>("allowed");
    using V = RangeCheck::Verdict;
    // Settings without a range pass whatever the value, even when no range was told, while a
    // ranged setting with no range told is Unreadable and refused.
    QTest::newRow("vendor setting: no range") << "mirror" << false << 1 << int(V::NoRange) << true;
    QTest::newRow("automatic mode: no range") << "hue-auto" << false << 1 << int(V::NoRange) << true;
    QTest::newRow("range not told") << "zoom" << false << 200 << int(V::Unreadable) << false;
    // Both ends are inclusive: 100 and 500 are Inside, 99 and 501 are Outside.
    QTest::newRow("at the minimum") << "zoom" << true << 100 << int(V::Inside) << true;
    QTest::newRow("at the maximum") << "zoom" << true << 500 << int(V::Inside) << true;
    QTest::newRow("below") << "zoom" << true << 99 << int(V::Outside) << false;
    QTest::newRow("above") << "brightness" << true << 501 << int(V::Outside) << false;
}

void TestBar::rangeRule()
{
    QFETCH(QString, setting);
    QFETCH(bool, told);
    QFETCH(int, value);
    QFETCH(int, verdict);
    QFETCH(bool, allowed);
    VideoPropertyRange range;
    range.minimum = 100;
    range.maximum = 500;
    // find is dereferenced directly, so every setting name in the table must be one BarSettings
    // knows.
    const RangeCheck check = BarSettings::checkRange(*BarSettings::find(setting),
                                                     told ? std::optional<VideoPropertyRange>(range) : std::nullopt, value);
    QCOMPARE(int(check.verdict), verdict);
    QCOMPARE(check.allows(), allowed);
}

void TestBar::writesAndChangesElsewhereAreReported()
{
    SimDesk desk;
    QList<CameraEntry> cameras;
    DShowCameraWrapper(desk.platform.videoInputs()).ListCameras(cameras);
    Bar bar(desk.platform);
    // both() is true only when the properties and the extension unit both opened; every later step
    // relies on both.
    QVERIFY(bar.open(cameras.first()).both());
    QList<QPair<QString, int>> reported;
    connect(&bar, &Bar::settingChanged, this,
            [&reported](const BarSetting& setting, int value) { reported.append({setting.name, value}); });

    // Between two of the zoom's steps: the report is the value the bar kept.
    const SettingReadBack zoom = bar.apply(*BarSettings::find(QStringLiteral("zoom")), 305);
    // sent means the write went out and read means the value was read back; zoom.value is the
    // read-back, which need not be 305.
    QVERIFY(zoom.sent && zoom.read);
    QCOMPARE(reported, (QList<QPair<QString, int>>{{QStringLiteral("zoom"), zoom.value}}));
    // The simulated device holds the same value the signal carried.
    QCOMPARE(desk.system().bar(desk.bar)->propertyValue(CameraProperty::Zoom), zoom.value);
    reported.clear();
    QVERIFY(bar.apply(*BarSettings::find(QStringLiteral("mirror")), 1).read);
    QCOMPARE(reported, (QList<QPair<QString, int>>{{QStringLiteral("mirror"), 1}}));

    // Another program moves the bar: reported once followed, never before.
    reported.clear();
    // Setting the simulated bar directly stands for another program; processEvents delivers
    // anything queued, so an empty list shows nothing was reported before followChanges.
    desk.system().bar(desk.bar)->propertySet(CameraProperty::Brightness, 70, false);
    QCoreApplication::processEvents();
    QVERIFY(reported.isEmpty());
    QVERIFY(bar.followChanges());
    desk.system().bar(desk.bar)->propertySet(CameraProperty::Brightness, 71, false);
    // QTRY_COMPARE keeps running the event loop until the report arrives or its timeout passes.
    QTRY_COMPARE(reported, (QList<QPair<QString, int>>{{QStringLiteral("brightness"), 71}}));
    bar.close();
    // After close, further changes are not reported, so the single brightness report stays the
    // only one.
    desk.system().bar(desk.bar)->propertySet(CameraProperty::Brightness, 72, false);
    QCoreApplication::processEvents();
    QCOMPARE(reported.size(), 1);
}

// HD mode restarts the bar: nothing is asked of it afterwards, so no failed
// read is logged and the extension unit is not opened again behind it.
void TestBar::restartingSettingIsSentAlone()
{
    SimDesk desk;
    QList<CameraEntry> cameras;
    DShowCameraWrapper(desk.platform.videoInputs()).ListCameras(cameras);
    Bar bar(desk.platform);
    QVERIFY(bar.open(cameras.first()).both());
    QSignalSpy reported(&bar, &Bar::settingChanged);
    QSignalSpy reopened(&bar.uvc(), &UVCExtensionUnit::reInitUvc);

    const SettingReadBack hd = bar.apply(*BarSettings::find(QStringLiteral("hd")), 1);
    // The write goes out but no read-back follows, so read is false and settingChanged is never
    // emitted.
    QVERIFY(hd.sent && !hd.read);
    QCOMPARE(desk.system().bar(desk.bar)->settings().hdMode, 1);
    QCOMPARE(reported.count(), 0);
    // A reInitUvc emission would mean the extension unit was reopened after the restart.
    QCOMPARE(reopened.count(), 0);
}

// The window opens a bar whose properties cannot be bound and still sends
// its vendor commands; oriactl and the keeper need both.
void TestBar::openReportsEachChannel()
{
    SimDesk desk;
    Bar bar(desk.platform);
    // Index -1 and an id no device has: neither channel opens.
    const Bar::Opened unknown = bar.open({-1, QStringLiteral("no-such-id"), QStringLiteral("Velquarin Oria KX10"), {}, {}});
    QVERIFY(!unknown.properties && !unknown.extensionUnit && !unknown.both());
    int value = 0;
    // With nothing open the read fails, and the range check does not allow even 200, which lies
    // inside the zoom range once the bar is open.
    QVERIFY(!bar.read(*BarSettings::find(QStringLiteral("zoom")), &value));
    QVERIFY(!bar.checkRange(*BarSettings::find(QStringLiteral("zoom")), 200).allows());

    QList<CameraEntry> cameras;
    DShowCameraWrapper(desk.platform.videoInputs()).ListCameras(cameras);
    // The same Bar is opened again after the failed open; the earlier failure does not block it.
    const Bar::Opened opened = bar.open(cameras.first());
    QVERIFY(opened.both());
    QCOMPARE(opened.index, cameras.first().index);
    QVERIFY(bar.read(*BarSettings::find(QStringLiteral("zoom")), &value));
    // The value just read back passes the range check of the opened bar.
    QVERIFY(bar.checkRange(*BarSettings::find(QStringLiteral("zoom")), value).allows());
}

QTEST_GUILESS_MAIN(TestBar)
#include "test_bar.moc"
