// The window on a Wayland compositor (run-on-weston.sh starts a Weston for
// it): it opens, lists its bars, and a drag on its title bar with the
// compositor's own pointer moves it, which only the compositor can do (a
// window that moves itself is not moved there).
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QtTest>

#include "tests/pages/simwindowrig.h"

namespace {

// Where the compositor's pointer last was over the window, in the window's
// own coordinates: a Wayland client learns no more of where it is.
class PointerWatch : public QObject
{
public:
    explicit PointerWatch(QWindow* window) { window->installEventFilter(this); }
    std::optional<QPoint> last;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
            last = static_cast<QSinglePointEvent*>(event)->position().toPoint();
#else
            last = event->type() == QEvent::Enter ? static_cast<QEnterEvent*>(event)->pos()
                                                  : static_cast<QMouseEvent*>(event)->pos();
#endif
            break;
        default:
            break;
        }
        return false;
    }
};

// The compositor's pointer, moved and pressed on the X server it runs on.
bool pointer(const QString& display, const QStringList& command)
{
    QProcess xdotool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    xdotool.setProcessEnvironment(environment);
    xdotool.start(QStringLiteral("xdotool"), command);
    return xdotool.waitForFinished(5000) && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

QStringList moveTo(const QPoint& at)
{
    return {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())};
}

}  // namespace

class TestWaylandWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(resources);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    }
    void opensWithItsBarsAndTheCompositorMovesIt();

private:
    // The window's top left on the compositor's screen: the pointer put on
    // `at` shows where in the window it is.
    std::optional<QPoint> windowOrigin(const QString& display, PointerWatch& watch, const QPoint& at);
};

std::optional<QPoint> TestWaylandWindow::windowOrigin(const QString& display, PointerWatch& watch, const QPoint& at)
{
    watch.last.reset();
    // From outside the compositor's screen (run-on-weston.sh makes the X
    // screen taller), so that the pointer enters it, then in two steps: a
    // pointer that does not move sends nothing.
    for (const QPoint& step : {QPoint(at.x(), 1150), at - QPoint(5, 5), at}) {
        if (!pointer(display, moveTo(step)))
            return std::nullopt;
        QTest::qWait(50);
    }
    const bool seen = QTest::qWaitFor([&] { return watch.last.has_value(); }, 5000);
    if (!seen)
        return std::nullopt;
    QTest::qWait(200);  // the last of the motion
    return at - *watch.last;
}

void TestWaylandWindow::opensWithItsBarsAndTheCompositorMovesIt()
{
    SimWindowRig rig;
    rig.system().plugVideoBar(0);
    rig.system().plugVideoBar(0);
    MainWindow& window = rig.open();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));
    QCOMPARE(rig.widget<QListWidget>("listWidgetCamera")->count(), 2);

    const QString display = qEnvironmentVariable("ORIA_TEST_POINTER_DISPLAY");
    if (display.isEmpty())
        QSKIP("the compositor has no seat (a headless Weston; Xvfb and xdotool give it one): the drag is not tried");

    PointerWatch watch(window.windowHandle());
    QTest::qWait(500);  // the compositor shows the window before it finds it under the pointer
    // The compositor places a new window where it likes: the middle of the
    // screen is within it.
    const std::optional<QPoint> before = windowOrigin(display, watch, QPoint(960, 540));
    QVERIFY2(before, "the pointer over the window reached no part of it");

    QWidget* titleBar = rig.widget<QWidget>("widgetTitlebar");
    const QPoint grip = *before + titleBar->mapTo(&window, QPoint(titleBar->width() / 3, titleBar->height() / 2));
    const QPoint shift(-120, 90);
    QVERIFY(pointer(display, moveTo(grip)));
    QTest::qWait(100);
    QVERIFY(pointer(display, {QStringLiteral("mousedown"), QStringLiteral("1")}));
    QTest::qWait(100);
    // In steps, as a hand drags: the first asks for the move, the others make it.
    for (int step = 1; step <= 6; ++step) {
        QVERIFY(pointer(display, moveTo(grip + shift * step / 6)));
        QTest::qWait(50);
    }
    QVERIFY(pointer(display, {QStringLiteral("mouseup"), QStringLiteral("1")}));
    QTest::qWait(200);
    QCOMPARE(SimWindowRig::logCount(QStringLiteral("Title bar drag: the window system moves the window.")), 1);

    const std::optional<QPoint> after = windowOrigin(display, watch, QPoint(960, 540));
    QVERIFY2(after, "after the drag, the pointer over the window reached no part of it");
    qInfo("the compositor moved the window from %d,%d to %d,%d", before->x(), before->y(), after->x(), after->y());
    QCOMPARE(*after - *before, shift);
}

QTEST_MAIN(TestWaylandWindow)
#include "test_waylandwindow.moc"
