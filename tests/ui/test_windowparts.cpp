// The window's page-sized parts on their own, without the window: the
// upgrade's simulated progress, the preview area and its pictures, and the
// device list's selected camera.
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/sim/simplatform.h"
#include "tests/labelpixmap.h"
#include "ui/cameraselection.h"
#include "ui/openedcamera.h"
#include "ui/previewlabel.h"
#include "ui/previewpane.h"
#include "ui/upgradesession.h"

namespace {

// The preview area's labels, shown, without the window around them.
struct PaneLabels
{
    QWidget area;
    PreviewLabel picture{&area};
    QLabel startIcon{&area}, stopIcon{&area}, loading{&area}, hintUp{&area}, hintDown{&area},
        busy{&area};
    PaneLabels() { area.show(); }
    PreviewWidgets widgets() { return {&picture, &startIcon, &stopIcon, &loading, &hintUp, &hintDown, &busy}; }
};

QPixmap filled(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::darkCyan);
    return pixmap;
}

}  // namespace

class TestWindowParts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void recoveryOffer_data();
    void recoveryOffer();

    void previewArea_data();
    void previewArea();
    void previewStopsAtAnyMoment();
    void picturesShowOnlyWhileThePreviewRuns();
    void pictureCoveringTheLabelHidesTheWindowBehind_data();
    void pictureCoveringTheLabelHidesTheWindowBehind();

    void openFlagIsProcessWide();
    void selectedCamera_data();
    void selectedCamera();
    void removalNamesTheSelectedCamera_data();
    void removalNamesTheSelectedCamera();

private:
    QTemporaryDir m_runtime;  // the upgrade locks' folder
};

void TestWindowParts::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
}

void TestWindowParts::recoveryOffer_data()
{
    QTest::addColumn<bool>("checkRunning");  // a package is being checked for an upgrade
    QTest::addColumn<bool>("offerOpen");
    QTest::addColumn<bool>("opens");

    QTest::newRow("idle") << false << false << true;
    QTest::newRow("a package is being checked") << true << false << false;
    QTest::newRow("an offer is open") << false << true << false;
}

// The offer for a bar in its boot loader opens once, and never while the
// window is busy with a package; cancelling the recovery's own check closes it.
void TestWindowParts::recoveryOffer()
{
    QFETCH(bool, checkRunning);
    QFETCH(bool, offerOpen);
    QFETCH(bool, opens);

    SimPlatform platform;  // its boot loaders are never asked
    UpgradeSession session(platform.massStorage(), UpgradeSetup{m_runtime.filePath(QStringLiteral("package"))});
    if (checkRunning)
        session.startCheck(m_runtime.filePath(QStringLiteral("missing.zip")), 4, UpgradeSession::CheckFor::Upgrade,
                           QString());
    if (offerOpen)
        QVERIFY(session.openRecoveryOffer());
    QCOMPARE(session.openRecoveryOffer(), opens);
    session.cancelCheck();
    QCOMPARE(session.endCheck(), checkRunning ? UpgradeSession::CheckFor::Upgrade : UpgradeSession::CheckFor::None);

    if (opens) {
        session.startCheck(m_runtime.filePath(QStringLiteral("missing.zip")), -1, UpgradeSession::CheckFor::Recovery,
                           QString());
        session.cancelCheck();
        QVERIFY(!session.isRecoveryOfferOpen());
        QCOMPARE(session.endCheck(), UpgradeSession::CheckFor::Recovery);
        QVERIFY(session.openRecoveryOffer());
    }
}

void TestWindowParts::previewArea_data()
{
    QTest::addColumn<int>("frameWidth");
    QTest::addColumn<QSize>("area");

    QTest::newRow("1920") << 1920 << QSize(1118, 628);
    QTest::newRow("1366") << 1366 << QSize(564, 317);
    QTest::newRow("no room") << 802 << QSize(0, 0);
}

void TestWindowParts::previewArea()
{
    QFETCH(int, frameWidth);
    QFETCH(QSize, area);

    PaneLabels labels;
    PreviewPane pane(labels.widgets());
    QCOMPARE(pane.setFrameWidth(frameWidth), area);
    QCOMPARE(pane.area(), area);
    // At most the area; never a minimum width, which would keep the window
    // from becoming narrower again.
    QCOMPARE(labels.picture.maximumSize(), area);
    QCOMPARE(labels.picture.minimumSize(), QSize(0, area.height()));
}

// The camera has no capture input: the worker ends on its own. Stopping it
// before, while or after that happens, or twice, is safe.
void TestWindowParts::previewStopsAtAnyMoment()
{
    const QString camera = QStringLiteral("QX KV05-000 Video Bar");
    PaneLabels labels;
    PreviewPane pane(labels.widgets());
    pane.stopWorker();
    QVERIFY(!pane.hasWorker());

    pane.setFrameWidth(1366);
    pane.start(camera, std::nullopt);
    pane.start(camera, std::nullopt);  // the first is ended
    pane.stopWorker();
    pane.stopWorker();
    QVERIFY(!pane.hasWorker());

    pane.start(camera, std::nullopt);
    QTest::qWait(200);  // long enough for the worker to have given up
    pane.stopWorker();
    QVERIFY(!pane.hasWorker());
}

// The stop keeps the last picture and drops later ones; the camera's close
// during a preview clears it and brings the hint lines back.
void TestWindowParts::picturesShowOnlyWhileThePreviewRuns()
{
    PaneLabels labels;
    PreviewPane pane(labels.widgets());
    pane.setFrameWidth(1602);
    const QPixmap first = filled(QSize(800, 450));
    QVERIFY(!pane.show(first));  // not started
    QVERIFY(!labels.hintUp.isHidden());

    pane.start(QStringLiteral("QX KV05-000 Video Bar"), std::nullopt);
    QVERIFY(labels.hintUp.isHidden() && labels.hintDown.isHidden());
    QVERIFY(!pane.show(QPixmap()));
    QVERIFY(pane.show(first));
    QCOMPARE(labelPixmap(labels.picture).cacheKey(), first.cacheKey());

    pane.stopByUser();
    QVERIFY(!pane.show(filled(QSize(800, 450))));
    QCOMPARE(labelPixmap(labels.picture).cacheKey(), first.cacheKey());

    pane.start(QStringLiteral("QX KV05-000 Video Bar"), std::nullopt);
    QVERIFY(pane.show(first));
    pane.cameraClosed();
    QVERIFY(!pane.show(first));
    QVERIFY(labelPixmap(labels.picture).isNull());
    QVERIFY(!labels.hintUp.isHidden() && !labels.hintDown.isHidden());
}

void TestWindowParts::pictureCoveringTheLabelHidesTheWindowBehind_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QString>("styleSheet");
    QTest::addColumn<QRect>("placed");
    QTest::addColumn<bool>("opaque");

    // The label is 800 x 450, as the area.
    const QString plain = QStringLiteral("background:#eaeaea;border:none;border-radius:8px;");
    const QString ringed = plain + QStringLiteral("border:2px solid #1f8a63;");
    QTest::newRow("covers it") << QSize(800, 450) << plain << QRect(0, 0, 800, 450) << true;
    // Pictures decoded before a resize, until the worker follows it.
    QTest::newRow("from before a shrink") << QSize(1920, 1080) << plain << QRect(0, 0, 800, 450) << true;
    QTest::newRow("from before a growth") << QSize(564, 317) << plain << QRect(0, 0, 800, 450) << true;
    // The letterbox is painted with the picture, in the label's colour.
    QTest::newRow("another shape, letterboxed") << QSize(640, 480) << plain << QRect(100, 0, 600, 450) << true;
    // The focus ring is the label's own styled border around the picture.
    QTest::newRow("within the focus ring") << QSize(800, 450) << ringed << QRect(4, 2, 792, 446) << false;
}

// While a picture is shown, the label paints all of itself and the window
// behind it is not painted for every frame; no picture shows the label's
// rounded corners over the window again.
void TestWindowParts::pictureCoveringTheLabelHidesTheWindowBehind()
{
    QFETCH(QSize, picture);
    QFETCH(QString, styleSheet);
    QFETCH(QRect, placed);
    QFETCH(bool, opaque);

    PaneLabels labels;
    labels.picture.setStyleSheet(styleSheet);
    PreviewPane pane(labels.widgets());
    pane.setFrameWidth(1602);
    labels.picture.resize(800, 450);
    pane.start(QStringLiteral("QX KV05-000 Video Bar"), std::nullopt);
    QVERIFY(pane.show(filled(picture)));
    QCOMPARE(labels.picture.testAttribute(Qt::WA_OpaquePaintEvent), opaque);

    const QImage painted = labels.picture.grab().toImage();
    const QColor pictureColour(Qt::darkCyan);
    QCOMPARE(painted.pixelColor(placed.center()), pictureColour);
    QCOMPARE(painted.pixelColor(placed.topLeft()), pictureColour);
    QCOMPARE(painted.pixelColor(placed.bottomRight()), pictureColour);
    if (placed.left() > 0) {
        QCOMPARE(painted.pixelColor(placed.left() - 1, 225), QColor(0xea, 0xea, 0xea));
        QCOMPARE(painted.pixelColor(0, 0), QColor(0xea, 0xea, 0xea));
    }

    pane.cameraClosed();
    QVERIFY(!labels.picture.testAttribute(Qt::WA_OpaquePaintEvent));
}

void TestWindowParts::openFlagIsProcessWide()
{
    CameraSelection camera;
    camera.setOpen(true);
    QVERIFY(g_bOpenCamera);
    camera.setOpen(false);
    QVERIFY(!g_bOpenCamera);
}

void TestWindowParts::selectedCamera_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("alreadyOpen");  // selecting it again changes nothing

    const QString id = QStringLiteral("usb#vid_1d6b&pid_010e&mi_00#6&1a2b3c4d&0&0000");
    const QString name = QStringLiteral("QX KV05-000 Video Bar");
    QTest::newRow("open") << id << name << true << 4 << true;
    QTest::newRow("selected, not open") << id << name << false << 4 << false;
    QTest::newRow("no catalogue model") << id << QStringLiteral("Other Camera") << true << 255 << true;
}

void TestWindowParts::selectedCamera()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(bool, open);
    QFETCH(int, model);
    QFETCH(bool, alreadyOpen);

    CameraSelection camera;
    camera.select(id, name);
    camera.setOpen(open);
    QCOMPARE(camera.model(), model);
    QCOMPARE(camera.isOpen(id, name), alreadyOpen);
    // An identical bar on another port has another id.
    QVERIFY(!camera.isOpen(QString(id).replace(QStringLiteral("1a2b3c4d"), QStringLiteral("2b3c4d5e")), name));
    camera.setOpen(false);
}

void TestWindowParts::removalNamesTheSelectedCamera_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("selected");

    QTest::newRow("its removal, as the message spells it")
        << QStringLiteral("\\\\?\\USB#VID_1D6B&PID_010E&MI_00#6&1A2B3C4D&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}"
                          "\\GLOBAL")
        << true;
    QTest::newRow("an identical bar on another port")
        << QStringLiteral("\\\\?\\USB#VID_1D6B&PID_010E&MI_00#6&2B3C4D5E&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}"
                          "\\GLOBAL")
        << false;
}

void TestWindowParts::removalNamesTheSelectedCamera()
{
    QFETCH(QString, path);
    QFETCH(bool, selected);

    CameraSelection camera;
    camera.select(QStringLiteral("vid_1d6b&pid_010e&mi_00#6&1a2b3c4d&0&0000"), QStringLiteral("QX KV05-000 Video Bar"));
    QCOMPARE(camera.leftWith(path), selected);
}

QTEST_MAIN(TestWindowParts)
#include "test_windowparts.moc"
