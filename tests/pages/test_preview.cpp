// The live preview over a simulated bar: the start and stop icons, the
// pictures the worker hands over, the sizing of the preview area, and the
// worker's ends (stop, a stalled stream, a bar that vanishes).
#include <QLabel>
#include <QListWidget>
#include <QMovie>
#include <QtTest>

#include "simwindowrig.h"
#include "tests/labelpixmap.h"

using simbar::CameraProperty;

namespace {

const int kFrameTimeoutMs = 15000;  // generous: the machine may be busy

int colourDistance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

void press(QWidget* label)
{
    QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
}

// A window sized for an 800 x 450 preview, optionally with a bar plugged in.
struct PreviewWindow
{
    SimWindowRig rig;
    std::shared_ptr<simbar::SimBar> bar;

    explicit PreviewWindow(bool withBar = true)
    {
        if (withBar)
            bar = rig.system().bar(rig.system().plugVideoBar(0));
        rig.open();
        rig.window().showNormal();
        rig.window().resize(1602, 900);
    }

    QLabel* label(const char* name) { return rig.widget<QLabel>(name); }
    QPixmap picture() { return labelPixmap(*label("labPreview")); }

    bool waitForPicture()
    {
        return QTest::qWaitFor([&] { return !picture().isNull(); }, kFrameTimeoutMs);
    }

    // Waits until the picture differs from `before`.
    bool waitForNewPicture(const QPixmap& before)
    {
        return QTest::qWaitFor([&] { return !picture().isNull() && picture().toImage() != before.toImage(); },
                               kFrameTimeoutMs);
    }

    void start()
    {
        press(label("labelTips"));
        QTRY_VERIFY_WITH_TIMEOUT(label("labelTips")->isHidden() && label("labelloading")->isHidden(), 5000);
    }
};

}  // namespace

class TestPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(resources); }
    void init() { SimWindowRig::clearLog(); }

    void startWithoutCameraReturnsToStartIcon();
    void previewShowsTheBarsPictureAtTheAreasSize();
    void barSettingsActOnThePicture_data();
    void barSettingsActOnThePicture();
    void stopIconStopsAndKeepsTheLastPicture();
    void quickStartsAndStopsLeaveNoWorker();
    void framesAfterStopOrUnplugAreDiscarded();
    void previewAreaFollowsTheWindowWidth_data();
    void previewAreaFollowsTheWindowWidth();
    void stopReturnsWhileTheStreamIsStalled();
    void vanishedBarEndsTheWorkerOnItsOwn_data();
    void vanishedBarEndsTheWorkerOnItsOwn();
    void unplugNewsAfterTheWorkerEndedClearsThePicture();
    void identicalBarsEachShowTheirOwnPicture();
    void everyStartMakesANewWorker();
    void hoverShowsTheStopIconOnlyWhileRunning();
    void cameraHeldByAnotherProgramIsReported();
};

void TestPreview::startWithoutCameraReturnsToStartIcon()
{
    PreviewWindow w(false);
    press(w.label("labelTips"));
    QVERIFY(w.label("labelTips")->isHidden());
    QVERIFY(!w.label("labelloading")->isHidden());
    QCOMPARE(w.label("labelloading")->movie()->state(), QMovie::Running);
    QTRY_VERIFY_WITH_TIMEOUT(!w.label("labelTips")->isHidden(), 5000);
    QVERIFY(w.label("labelloading")->isHidden());
    QCOMPARE(w.label("labelloading")->movie()->state(), QMovie::NotRunning);
    QCOMPARE(SimWindowRig::logCount("label mouse clicked"), 1);
}

void TestPreview::previewShowsTheBarsPictureAtTheAreasSize()
{
    PreviewWindow w;
    w.start();
    QVERIFY(w.label("labPreview_up")->isHidden());
    QVERIFY(w.waitForPicture());
    QCOMPARE(w.picture().size(), QSize(800, 450));
    QCOMPARE(SimWindowRig::logCount("preview input"), 1);
    // Hidden once the preview runs, the loading animation stops too.
    QCOMPARE(w.label("labelloading")->movie()->state(), QMovie::NotRunning);
}

void TestPreview::barSettingsActOnThePicture_data()
{
    QTest::addColumn<int>("property");
    QTest::addColumn<int>("value");
    QTest::newRow("pan") << int(CameraProperty::Pan) << 60;
    QTest::newRow("tilt") << int(CameraProperty::Tilt) << 40;
    QTest::newRow("zoom") << int(CameraProperty::Zoom) << 300;
    QTest::newRow("brightness") << int(CameraProperty::Brightness) << 220;
    QTest::newRow("hue") << int(CameraProperty::Hue) << 120;
    QTest::newRow("mirror") << -1 << 1;
}

void TestPreview::barSettingsActOnThePicture()
{
    QFETCH(int, property);
    QFETCH(int, value);
    PreviewWindow w;
    w.start();
    QVERIFY(w.waitForPicture());
    if (property >= 0) {
        QCOMPARE(w.bar->propertySet(CameraProperty(property), value, false), status::Ok);
    } else {
        const xu::Block block{xu::CmdMirror, 1, std::uint8_t(value), 0, 0, 0, 0, 0};
        QCOMPARE(w.bar->xuSet(xu::SelectorCommand, block.data(), block.size()), status::Ok);
    }
    // The clock in the picture also changes it once a second; a setting
    // changes a large part of it at once.
    const QImage before = w.picture().toImage();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QImage now = w.picture().toImage();
            int differing = 0;
            for (int y = 0; y < now.height(); y += 10)
                for (int x = 0; x < now.width(); x += 10)
                    differing += colourDistance(now.pixel(x, y), before.pixel(x, y)) > 48 ? 1 : 0;
            return differing > now.width() * now.height() / 100 / 10;
        }(),
        kFrameTimeoutMs);
}

// The stop keeps the last picture, even when the GUI thread was busy and
// a picture was already on its way at the stop; no new one comes.
void TestPreview::stopIconStopsAndKeepsTheLastPicture()
{
    PreviewWindow w;
    w.start();
    QVERIFY(w.waitForPicture());
    QThread::msleep(200);  // busy: the next picture waits in the queue
    const QImage last = w.picture().toImage();
    press(w.label("labelStop"));
    QCOMPARE(SimWindowRig::logCount("stop camera!"), 1);
    QVERIFY(!w.label("labelTips")->isHidden());
    QVERIFY(w.label("labelStop")->isHidden());
    QTest::qWait(300);
    QCOMPARE(w.picture().toImage(), last);
    QVERIFY(w.label("labPreview_up")->isHidden());
    QCOMPARE(SimWindowRig::logCount("preview worker deleted"), 1);
}

// Start and stop as fast as the events come: every worker ends and is
// deleted, none is left running, and the window never waits long.
void TestPreview::quickStartsAndStopsLeaveNoWorker()
{
    PreviewWindow w;
    const int kRounds = 50;
    QElapsedTimer longest;
    qint64 longestMs = 0;
    for (int round = 0; round < kRounds; ++round) {
        QMetaObject::invokeMethod(&w.rig.window(), "slotStartPreview");
        if (round % 2)
            QCoreApplication::processEvents();
        longest.start();
        w.label("labelStop")->show();
        press(w.label("labelStop"));
        longestMs = qMax(longestMs, longest.elapsed());
    }
    QCOMPARE(SimWindowRig::logCount("preview worker deleted"), kRounds);
    QCOMPARE(SimWindowRig::logCount("left to end on its own"), 0);
    QVERIFY2(longestMs < 1000, qPrintable(QString::number(longestMs)));
}

void TestPreview::framesAfterStopOrUnplugAreDiscarded()
{
    PreviewWindow w;
    w.start();
    QVERIFY(w.waitForPicture());
    w.rig.system().unplug(1);
    QTRY_VERIFY(w.picture().isNull());
    QVERIFY(!w.label("labPreview_up")->isHidden());
    QVERIFY(!w.label("labPreview_down")->isHidden());

    // A frame still queued when the camera went away.
    QPixmap late(800, 450);
    late.fill(Qt::red);
    QMetaObject::invokeMethod(&w.rig.window(), "slotOnReader", Q_ARG(QPixmap, late));
    QCOMPARE(SimWindowRig::logCount("Discarding the data"), 1);
    QVERIFY(w.picture().isNull());
}

void TestPreview::previewAreaFollowsTheWindowWidth_data()
{
    QTest::addColumn<int>("frameWidth");
    QTest::addColumn<QSize>("area");
    QTest::newRow("1602") << 1602 << QSize(800, 450);
    QTest::newRow("1366") << 1366 << QSize(564, 317);
    QTest::newRow("1920") << 1920 << QSize(1118, 628);
}

void TestPreview::previewAreaFollowsTheWindowWidth()
{
    QFETCH(int, frameWidth);
    QFETCH(QSize, area);
    PreviewWindow w;
    w.rig.window().resize(frameWidth, 800);
    QTRY_COMPARE(w.label("labPreview")->size(), area);  // once the layout has settled
    QVERIFY(SimWindowRig::logCount(QStringLiteral("preview_w: %1 width: %2").arg(area.width()).arg(frameWidth)) > 0);

    // A running preview's pictures follow the new size.
    w.start();
    QVERIFY(w.waitForPicture());
    w.rig.window().resize(1602, 800);
    QTRY_COMPARE_WITH_TIMEOUT(w.picture().size(), QSize(800, 450), kFrameTimeoutMs);
}

void TestPreview::stopReturnsWhileTheStreamIsStalled()
{
    PreviewWindow w;
    w.start();
    QVERIFY(w.waitForPicture());
    w.bar->setVideoStalled(true);
    QTest::qWait(200);
    press(w.label("labelStop"));
    QCOMPARE(SimWindowRig::logCount("stop camera!"), 1);
    QCOMPARE(SimWindowRig::logCount("left to end on its own"), 0);
    QVERIFY(!w.label("labelTips")->isHidden());
}

void TestPreview::vanishedBarEndsTheWorkerOnItsOwn_data()
{
    QTest::addColumn<bool>("beforeStart");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("while running") << false << QStringLiteral("Couldn't read a frame.");
    // The stream's first boundary is read as the input opens.
    QTest::newRow("before the start") << true << QStringLiteral("Couldn't open input stream.");
}

// The bar drops off the bus without the window being told: the worker's
// read fails for good, it ends with a log line, the worker and its thread
// go, and the stop icon still brings back the start icon.
void TestPreview::vanishedBarEndsTheWorkerOnItsOwn()
{
    QFETCH(bool, beforeStart);
    QFETCH(QString, logLine);
    PreviewWindow w;
    if (beforeStart)
        w.bar->detach();
    w.start();
    if (!beforeStart) {
        QVERIFY(w.waitForPicture());
        w.bar->detach();
    }
    QTRY_COMPARE_WITH_TIMEOUT(SimWindowRig::logCount(logLine), 1, kFrameTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(SimWindowRig::logCount("preview worker deleted"), 1, kFrameTimeoutMs);
    w.label("labelStop")->show();
    press(w.label("labelStop"));
    QCOMPARE(SimWindowRig::logCount("stop camera!"), 0);
    QVERIFY(!w.label("labelTips")->isHidden());
}

// On real hardware the failing read usually ends the worker before the
// hot-plug news of the unplug arrives: the news still clears the picture.
void TestPreview::unplugNewsAfterTheWorkerEndedClearsThePicture()
{
    PreviewWindow w;
    w.start();
    QVERIFY(w.waitForPicture());
    w.bar->detach();
    QTRY_COMPARE_WITH_TIMEOUT(SimWindowRig::logCount("preview worker deleted"), 1, kFrameTimeoutMs);
    QVERIFY(!w.picture().isNull());
    w.rig.system().unplug(1);
    QTRY_VERIFY(w.picture().isNull());
    QVERIFY(!w.label("labPreview_up")->isHidden());
    QVERIFY(!w.label("labPreview_down")->isHidden());
}

// Two bars of one model share their name: the preview opens the bar that
// is open in the window, not the first of that name.
void TestPreview::identicalBarsEachShowTheirOwnPicture()
{
    PreviewWindow w;  // the first bar, opened at start
    const auto second = w.rig.system().bar(w.rig.system().plugVideoBar(0));
    QCOMPARE(w.bar->propertySet(CameraProperty::Brightness, 255, false), status::Ok);
    QCOMPARE(second->propertySet(CameraProperty::Brightness, 0, false), status::Ok);
    const auto meanLightness = [&] {
        const QImage picture = w.picture().toImage();
        qint64 sum = 0;
        for (int y = 0; y < picture.height(); y += 8)
            for (int x = 0; x < picture.width(); x += 8)
                sum += qGray(picture.pixel(x, y));
        return sum / ((picture.height() + 7) / 8) / ((picture.width() + 7) / 8);
    };
    w.start();
    QVERIFY(w.waitForPicture());
    QTest::qWait(300);  // a picture rendered after the brightness change
    const qint64 first = meanLightness();

    auto* list = w.rig.widget<QListWidget>("listWidgetCamera");
    QTRY_COMPARE(list->count(), 2);
    emit list->itemClicked(list->item(1));
    w.start();
    QVERIFY(w.waitForPicture());
    QTest::qWait(300);
    QVERIFY2(first - meanLightness() > 40, qPrintable(QStringLiteral("%1 and %2").arg(first).arg(meanLightness())));
}

void TestPreview::everyStartMakesANewWorker()
{
    PreviewWindow w;
    for (int round = 1; round <= 2; ++round) {
        w.start();
        const QPixmap before = w.picture();
        QVERIFY(w.waitForNewPicture(before));
        QCOMPARE(SimWindowRig::logCount("preview input"), round);
        w.label("labelStop")->show();
        press(w.label("labelStop"));
    }
    QCOMPARE(SimWindowRig::logCount("stop camera!"), 2);
}

void TestPreview::hoverShowsTheStopIconOnlyWhileRunning()
{
    PreviewWindow w;
    QLabel* preview = w.label("labPreview");
    QEvent enter(QEvent::HoverEnter);
    QCoreApplication::sendEvent(preview, &enter);
    QVERIFY(w.label("labelStop")->isHidden());
    w.start();
    QCoreApplication::sendEvent(preview, &enter);
    QVERIFY(!w.label("labelStop")->isHidden());
    QEvent leave(QEvent::HoverLeave);
    QCoreApplication::sendEvent(preview, &leave);
    QVERIFY(w.label("labelStop")->isHidden());
}

// A meeting program streams from the bar: the preview says so and who it
// is, in the window and the log, once, and returns to its start icon; it
// works again once that program has let go.
void TestPreview::cameraHeldByAnotherProgramIsReported()
{
    PreviewWindow w;
    w.bar->setStreamHolder("teams (pid 4242)");
    press(w.label("labelTips"));
    QLabel* busy = w.label("labPreviewBusy");
    QTRY_VERIFY_WITH_TIMEOUT(!busy->isHidden(), kFrameTimeoutMs);
    QVERIFY(busy->text().contains(QStringLiteral("in use by another program: teams (pid 4242)")));
    QVERIFY(!w.label("labelTips")->isHidden());
    QCOMPARE(SimWindowRig::logCount("The camera is in use by another program: teams (pid 4242)"), 1);
    QTRY_COMPARE(SimWindowRig::logCount("preview worker deleted"), 1);
    QTest::qWait(300);  // no retry
    QCOMPARE(SimWindowRig::logCount("Couldn't open input stream."), 1);

    w.bar->setStreamHolder("");
    w.start();
    QVERIFY(busy->isHidden());
    QVERIFY(w.waitForPicture());
}

QTEST_MAIN(TestPreview)
#include "test_preview.moc"
