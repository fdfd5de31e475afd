// The window on a Wayland compositor (run-on-weston.sh starts a headless
// Weston for it): it opens, lists its bars, and a drag on its title bar asks
// the window system to move it, which a compositor does for its windows (a
// window that moves itself is not moved there).
#include <QApplication>
#include <QMouseEvent>
#include <QListWidget>
#include <QtTest>

#include "tests/pages/simwindowrig.h"

class TestWaylandWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(resources);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    }
    void opensWithItsBarsAndDragsThroughTheCompositor();
};

void TestWaylandWindow::opensWithItsBarsAndDragsThroughTheCompositor()
{
    SimWindowRig rig;
    rig.system().plugVideoBar(0);
    rig.system().plugVideoBar(0);
    MainWindow& window = rig.open();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));
    QCOMPARE(rig.widget<QListWidget>("listWidgetCamera")->count(), 2);

    QWidget* titleBar = rig.widget<QWidget>("widgetTitlebar");
    const QPoint grip(titleBar->width() / 3, titleBar->height() / 2);
    QTest::mousePress(titleBar, Qt::LeftButton, Qt::NoModifier, grip);
    // Sent as the window system would (a compositor lets no client place the pointer).
    const QPoint to = grip + QPoint(40, 30);
    QMouseEvent move(QEvent::MouseMove, to, titleBar->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(titleBar, &move);
    QTest::mouseRelease(titleBar, Qt::LeftButton, Qt::NoModifier, grip + QPoint(40, 30));
    // The compositor takes the drag where it has a pointer (a seat) to take
    // it with; the headless one has none, and Qt says so.
    const int asked = SimWindowRig::logCount(QStringLiteral("Title bar drag: the window system moves the window."));
    const int refused = SimWindowRig::logCount(QStringLiteral("Title bar drag: no system move offered"));
    QCOMPARE(asked + refused, 1);
    if (refused)
        qInfo("the compositor has no seat to move the window with: Qt declined the system move");
}

QTEST_MAIN(TestWaylandWindow)
#include "test_waylandwindow.moc"
