// The title bar, the border rule of the frameless frame, the message box, the
// information bubble and the dimming overlay, each on its own.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include "ui/borderhittest.h"
#include "messageboxwatch.h"
#include "tests/ui/windowblockedwatch.h"
#include "ui/formcustomizemessagebox.h"
#include "ui/formprompt.h"
#include "ui/frameresizer.h"
#include "ui/maskwidget.h"
#include "ui/titlebar.h"

// Registers the enum with Qt's meta-type system so that QTest::addColumn<BorderHit> and QFETCH can
// store it in data rows and read it back.
Q_DECLARE_METATYPE(BorderHit)

class TestWindowWidgets : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs each private slot as a test function; a slot named X_data supplies rows, and X
    // then runs once per row.
    void borderHitTest_data();
    void borderHitTest();
    void resizeEdges();
    void resizedGeometry_data();
    void resizedGeometry();
    void bordersResizeFramelessWindow();
    void fixedWidthWindowHasNoSideBorders();

    void messageBoxButtons_data();
    void messageBoxButtons();
    void messageBoxResults_data();
    void messageBoxResults();
    void messageBoxCountdown();
    void messageBoxOkStopsCountdown();
    void messageBoxCornersRounded();
    void messageBoxCentredOverWindow();

    void promptBubblePainted();

    void overlayFollowsListedDialogs();
    void overlayDimsWithATranslucentColour();

    void titleBarLayout();
    void titleBarMaximiseAndDoubleClick();
    void titleBarLanguageIcon();
};

// A 100 x 80 window at (200, 100): right and bottom lie one past the last
// pixel, the border is 5 pixels wide.
void TestWindowWidgets::borderHitTest_data()
{
    // The horizontal and vertical flags become the last two fields of WindowBorderGeometry; rows
    // with horizontal false are the fixed-width cases and rows with vertical false the
    // fixed-height ones.
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<BorderHit>("expected");

    // The left border covers x 200 to 204, so 205 is the first inner pixel and 199 lies outside
    // the window.
    QTest::newRow("inside") << true << true << 250 << 140 << BorderHit::None;
    QTest::newRow("left edge first pixel") << true << true << 200 << 140 << BorderHit::Left;
    QTest::newRow("left edge last pixel") << true << true << 204 << 140 << BorderHit::Left;
    QTest::newRow("just inside left border") << true << true << 205 << 140 << BorderHit::None;
    QTest::newRow("right edge") << true << true << 299 << 140 << BorderHit::Right;
    // Right is exclusive at 300, so the 5-pixel band is 295 to 299 and 300 already misses.
    QTest::newRow("right border start") << true << true << 295 << 140 << BorderHit::Right;
    QTest::newRow("one past right") << true << true << 300 << 140 << BorderHit::None;
    QTest::newRow("top") << true << true << 250 << 100 << BorderHit::Top;
    // Bottom is exclusive at 180, so the band is 175 to 179.
    QTest::newRow("bottom") << true << true << 250 << 179 << BorderHit::Bottom;
    QTest::newRow("one past bottom") << true << true << 250 << 180 << BorderHit::None;
    QTest::newRow("left of window") << true << true << 199 << 140 << BorderHit::None;
    // A corner is reported when the point lies in both a side band and the top or bottom band:
    // (202, 102) is within left 200–204 and top 100–104.
    QTest::newRow("top left") << true << true << 202 << 102 << BorderHit::TopLeft;
    QTest::newRow("top right") << true << true << 297 << 102 << BorderHit::TopRight;
    QTest::newRow("bottom left") << true << true << 202 << 177 << BorderHit::BottomLeft;
    QTest::newRow("bottom right") << true << true << 297 << 177 << BorderHit::BottomRight;

    // Fixed width: no left/right border and no corners, top and bottom stay.
    QTest::newRow("fixed width, left") << false << true << 202 << 140 << BorderHit::None;
    QTest::newRow("fixed width, right") << false << true << 297 << 140 << BorderHit::None;
    // With the sides disabled, a corner point falls back to whichever band still applies, here the
    // top one.
    QTest::newRow("fixed width, top left corner") << false << true << 202 << 102 << BorderHit::Top;
    QTest::newRow("fixed width, bottom right corner") << false << true << 297 << 177 << BorderHit::Bottom;
    // Fixed height: the mirror case.
    QTest::newRow("fixed height, top") << true << false << 250 << 102 << BorderHit::None;
    QTest::newRow("fixed height, top left corner") << true << false << 202 << 102 << BorderHit::Left;
    QTest::newRow("fixed height, bottom right corner") << true << false << 297 << 177 << BorderHit::Right;
    // With both directions disabled, every point reports None, corners included.
    QTest::newRow("fixed size, corner") << false << false << 202 << 102 << BorderHit::None;
}

void TestWindowWidgets::borderHitTest()
{
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(BorderHit, expected);
    // The four numbers are left, top, right and bottom, matching the rectangle in the data
    // comment. The call is written as ::borderHitTest because the member slot of the same name
    // would otherwise hide the free function.
    const WindowBorderGeometry window{200, 100, 300, 180, horizontal, vertical};
    QCOMPARE(::borderHitTest(window, x, y), expected);
}

void TestWindowWidgets::resizeEdges()
{
    // Each hit maps to the set of Qt edges it moves: None gives the empty set, a side gives one
    // edge, a corner gives two.
    QCOMPARE(edgesForBorderHit(BorderHit::None), Qt::Edges());
    QCOMPARE(edgesForBorderHit(BorderHit::Left), Qt::Edges(Qt::LeftEdge));
    QCOMPARE(edgesForBorderHit(BorderHit::BottomRight), Qt::BottomEdge | Qt::RightEdge);
    QCOMPARE(edgesForBorderHit(BorderHit::TopLeft), Qt::TopEdge | Qt::LeftEdge);
}

void TestWindowWidgets::resizedGeometry_data()
{
    // The edges travel as a plain int and are turned back into Qt::Edges in resizedGeometry().
    QTest::addColumn<int>("edges");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("expected");
    // Start: (100, 100) 400 x 300; minimum 200 x 150, maximum 600 x 500.
    QTest::newRow("right wider") << int(Qt::RightEdge) << QPoint(50, 9) << QRect(100, 100, 450, 300);
    // Moving the left edge by -30 gives x 70 and width 430, so the right edge stays at 500.
    QTest::newRow("left wider, right edge stays") << int(Qt::LeftEdge) << QPoint(-30, 0) << QRect(70, 100, 430, 300);
    // A width of 400 - 350 = 50 would fall below the minimum of 200, so the width is clamped and x
    // becomes 500 - 200 = 300, keeping the right edge fixed.
    QTest::newRow("left past the minimum") << int(Qt::LeftEdge) << QPoint(350, 0) << QRect(300, 100, 200, 300);
    // 300 + 400 = 700 exceeds the maximum height, so the result is clamped to 500.
    QTest::newRow("bottom past the maximum") << int(Qt::BottomEdge) << QPoint(0, 400) << QRect(100, 100, 400, 500);
    // The top moves down by 20 while the bottom stays at 400: y 120, height 280.
    QTest::newRow("top lower") << int(Qt::TopEdge) << QPoint(0, 20) << QRect(100, 120, 400, 280);
    // Both edges move outwards: x 90, y 80, width 400 + 10, height 300 + 20.
    QTest::newRow("top-left corner") << int(Qt::TopEdge | Qt::LeftEdge) << QPoint(-10, -20)
                                     << QRect(90, 80, 410, 320);
    QTest::newRow("bottom-right corner") << int(Qt::BottomEdge | Qt::RightEdge) << QPoint(10, 20)
                                         << QRect(100, 100, 410, 320);
}

void TestWindowWidgets::resizedGeometry()
{
    QFETCH(int, edges);
    QFETCH(QPoint, delta);
    QFETCH(QRect, expected);
    // The last two arguments are the minimum (200 x 150) and maximum (600 x 500) sizes from the
    // data comment.
    QCOMPARE(::resizedGeometry(QRect(100, 100, 400, 300), Qt::Edges(edges), delta, QSize(200, 150),
                               QSize(600, 500)),
             expected);
}

namespace {

// Builds a mouse event whose local position is the global point minus the top-level window's
// screen position, and delivers it to the window's QWindow, the way platform input arrives. The
// window must already be shown, otherwise windowHandle() has no window to send to.
void sendToWindow(QWidget& window, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
                  Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(global - window.geometry().topLeft()), QPointF(global), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(window.windowHandle(), &event);
}

}  // namespace

// Where the window system cannot take the resize (as here, offscreen) the
// window follows the mouse itself.
void TestWindowWidgets::bordersResizeFramelessWindow()
{
    // The window has no system frame. The FrameResizer takes the window as its parent, so it is
    // deleted together with the window.
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 400, 300);
    new FrameResizer(&window);
    window.show();
    const QRect start = window.geometry();

    // An offset of 2 lies inside the 5-pixel left border, so the cursor becomes the horizontal
    // resize shape; the centre point at offset 200 brings back the arrow.
    sendToWindow(window, QEvent::MouseMove, start.topLeft() + QPoint(2, 150), Qt::NoButton, Qt::NoButton);
    QCOMPARE(window.windowHandle()->cursor().shape(), Qt::SizeHorCursor);
    sendToWindow(window, QEvent::MouseMove, start.topLeft() + QPoint(200, 150), Qt::NoButton, Qt::NoButton);
    QCOMPARE(window.windowHandle()->cursor().shape(), Qt::ArrowCursor);

    // QRect::bottomRight() is the last pixel (x + w - 1), so this press lands one pixel inside on
    // both axes, within the bottom-right corner.
    sendToWindow(window, QEvent::MouseButtonPress, start.bottomRight() - QPoint(1, 1), Qt::LeftButton,
                 Qt::LeftButton);
    sendToWindow(window, QEvent::MouseMove, start.bottomRight() + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
    // The mouse goes from bottomRight - (1, 1) to bottomRight + (30, 20), a delta of (31, 21), and
    // the size grows by exactly that while the top-left stays put.
    QCOMPARE(window.geometry(), QRect(start.topLeft(), start.size() + QSize(31, 21)));
    sendToWindow(window, QEvent::MouseButtonRelease, start.bottomRight() + QPoint(30, 20), Qt::LeftButton,
                 Qt::NoButton);
    // Once the button is released, further motion must leave the geometry alone.
    sendToWindow(window, QEvent::MouseMove, start.bottomRight() + QPoint(90, 90), Qt::NoButton, Qt::NoButton);
    QCOMPARE(window.geometry(), QRect(start.topLeft(), start.size() + QSize(31, 21)));
}

void TestWindowWidgets::fixedWidthWindowHasNoSideBorders()
{
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 400, 300);
    // A fixed width makes the minimum and maximum width equal, which is what removes the side
    // borders.
    window.setFixedWidth(400);
    new FrameResizer(&window);
    window.show();
    const QRect start = window.geometry();

    // The press is one pixel inside the left edge; dragging 51 pixels outward must not change the
    // geometry.
    sendToWindow(window, QEvent::MouseButtonPress, start.topLeft() + QPoint(1, 150), Qt::LeftButton,
                 Qt::LeftButton);
    sendToWindow(window, QEvent::MouseMove, start.topLeft() + QPoint(-50, 150), Qt::NoButton, Qt::LeftButton);
    sendToWindow(window, QEvent::MouseButtonRelease, start.topLeft() + QPoint(-50, 150), Qt::LeftButton,
                 Qt::NoButton);
    QCOMPARE(window.geometry(), start);

    // One pixel in from the left and one up from the last row lies in both the left band and the
    // bottom band, but with a fixed width only the bottom border applies.
    sendToWindow(window, QEvent::MouseButtonPress, start.bottomLeft() + QPoint(1, -1), Qt::LeftButton,
                 Qt::LeftButton);  // the corner is the bottom border only
    // The vertical delta from -1 to 39 is 40, so the height becomes 340; the horizontal movement
    // of the mouse is ignored.
    sendToWindow(window, QEvent::MouseMove, start.bottomLeft() + QPoint(-40, 39), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(window.geometry(), QRect(start.topLeft(), QSize(400, 340)));
}

void TestWindowWidgets::messageBoxButtons_data()
{
    // Of the three button modes tried, only mode 1 shows Cancel. The third constructor argument is
    // false here, and the countdown label stays hidden.
    QTest::addColumn<int>("buttonMode");
    QTest::addColumn<bool>("cancelShown");
    QTest::newRow("mode 0: OK alone") << 0 << false;
    QTest::newRow("mode 1: OK and Cancel") << 1 << true;
    QTest::newRow("mode 2: OK alone") << 2 << false;
}

void TestWindowWidgets::messageBoxButtons()
{
    QFETCH(int, buttonMode);
    QFETCH(bool, cancelShown);
    FormCustomizeMessagebox box(QStringLiteral("text"), buttonMode, false);
    box.show();
    QCOMPARE(box.findChild<QPushButton*>(QStringLiteral("btnCancel"))->isVisible(), cancelShown);
    QVERIFY(box.findChild<QPushButton*>(QStringLiteral("btnOK"))->isVisible());
    QVERIFY(!box.findChild<QLabel*>(QStringLiteral("labelCountdown"))->isVisible());
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("labeltext"))->text(), QStringLiteral("text"));
    QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
}

void TestWindowWidgets::messageBoxResults_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    // exec() returns an int, so the expected dialog codes are stored as ints.
    QTest::newRow("OK accepts") << "btnOK" << int(QDialog::Accepted);
    QTest::newRow("Cancel rejects") << "btnCancel" << int(QDialog::Rejected);
}

void TestWindowWidgets::messageBoxResults()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    FormCustomizeMessagebox box(QStringLiteral("question"), 1, false);
    // exec() runs its own event loop and does not return until the dialog closes, so the click has
    // to be registered before the call and happen while the box is showing.
    whenMessageBoxShows([button](FormCustomizeMessagebox* shown) {
        QTest::mouseClick(shown->findChild<QPushButton*>(button), Qt::LeftButton);
    });
    QCOMPARE(box.exec(), result);
}

// The countdown line shows 5 at opening and at the first tick, then 4 to 0;
// the sixth tick accepts. The ticks are driven by hand to keep the test fast.
void TestWindowWidgets::messageBoxCountdown()
{
    // A third argument of true starts the countdown: a visible countdown label and a QTimer child.
    FormCustomizeMessagebox box(QStringLiteral("closing"), 0, true);
    auto* line = box.findChild<QLabel*>(QStringLiteral("labelCountdown"));
    box.show();
    QVERIFY(line->isVisible());
    QVERIFY(box.findChild<QTimer*>());
    QCOMPARE(line->text(), FormCustomizeMessagebox::countdownText(5));

    QSignalSpy accepted(&box, &QDialog::accepted);
    // Each pass first checks that the box has not yet been accepted, then fires one tick. The
    // first tick still shows 5 and the sixth shows 0 and accepts.
    const int shown[] = {5, 4, 3, 2, 1, 0};
    for (int seconds : shown) {
        QVERIFY(accepted.isEmpty());
        // Calls the slot by name, which needs it to be a slot or Q_INVOKABLE; the QTimer never has
        // to fire.
        QMetaObject::invokeMethod(&box, "slotOnTimeout");
        QCOMPARE(line->text(), FormCustomizeMessagebox::countdownText(seconds));
    }
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(box.result(), int(QDialog::Accepted));
    // Once the countdown has finished, the timer child has been removed from the box.
    QVERIFY(!box.findChild<QTimer*>());
    QVERIFY(line->text().contains(QLatin1String("0 seconds")));
}

void TestWindowWidgets::messageBoxOkStopsCountdown()
{
    FormCustomizeMessagebox box(QStringLiteral("closing"), 0, true);
    whenMessageBoxShows([](FormCustomizeMessagebox* shown) {
        QVERIFY(shown->findChild<QTimer*>());
        QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    QCOMPARE(box.exec(), int(QDialog::Accepted));
    // Accepting with OK before the countdown ends also removes the timer.
    QVERIFY(!box.findChild<QTimer*>());
}

void TestWindowWidgets::messageBoxCornersRounded()
{
    FormCustomizeMessagebox box(QStringLiteral("round"), 0, false);
    box.show();
    // Two sizes check that the mask is rebuilt on every resize and not only for the first size.
    for (const QSize& size : {QSize(450, 194), QSize(300, 120)}) {
        box.resize(size);
        QCOMPARE(box.size(), size);
        const QRegion mask = box.mask();
        const int w = size.width();
        const int h = size.height();
        // The centre and points one pixel in from the top and left edges stay inside the mask;
        // only the corners are cut.
        QVERIFY(mask.contains(QPoint(w / 2, h / 2)));
        QVERIFY(mask.contains(QPoint(w / 2, 1)));
        QVERIFY(mask.contains(QPoint(1, h / 2)));
        for (const QPoint& corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
            QVERIFY2(!mask.contains(corner), qPrintable(QStringLiteral("corner %1,%2").arg(corner.x()).arg(corner.y())));
        // Radius 10: the diagonal point at 10 - 10/sqrt(2) is on the arc, 1 further in is inside.
        QVERIFY(mask.contains(QPoint(5, 5)));
        // (w - 6, h - 6) is the mirror of (5, 5) at the bottom-right corner, five pixels in from
        // the last pixel w - 1 and h - 1.
        QVERIFY(mask.contains(QPoint(w - 6, h - 6)));
    }
}

// Centred over the window and modal to it alone: another window of the
// program (the Simulator's) stays usable meanwhile.
void TestWindowWidgets::messageBoxCentredOverWindow()
{
    QWidget window;
    window.setGeometry(100, 50, 800, 600);
    QWidget other;
    // Each watch records the WindowBlocked and WindowUnblocked events its window receives.
    WindowBlockedWatch windowWatch, otherWatch;
    window.installEventFilter(&windowWatch);
    other.installEventFilter(&otherWatch);
    window.show();
    other.show();
    FormCustomizeMessagebox box(QStringLiteral("centred"), 0, false);
    box.resize(450, 194);
    QPoint seen;
    bool windowBlocked = false;
    // otherBlocked starts true, so the check that the other window is not blocked fails unless the
    // callback actually runs and overwrites it.
    bool otherBlocked = true;
    whenMessageBoxShows([&](FormCustomizeMessagebox* shown) {
        seen = shown->pos();
        windowBlocked = windowWatch.blocked;
        otherBlocked = otherWatch.blocked;
        shown->accept();
    });
    QCOMPARE(execCentredOver(box, window), int(QDialog::Accepted));
    // (800 - 450) / 2 = 175 and (600 - 194) / 2 = 203, so for the set geometry the box is expected
    // at (275, 253).
    QCOMPARE(seen, QPoint(window.x() + (800 - 450) / 2, window.y() + (600 - 194) / 2));
    QVERIFY(windowBlocked);
    QVERIFY(!otherBlocked);
    // After exec() returns, the window has received WindowUnblocked again.
    QVERIFY(!windowWatch.blocked);
}

void TestWindowWidgets::promptBubblePainted()
{
    FormPrompt prompt;
    prompt.setText(QStringLiteral("Audio version 1.2"));
    prompt.setFixedSize(239, 80);
    prompt.setBackgroundColor(QColor(74, 74, 74));
    QCOMPARE(prompt.findChild<QTextEdit*>(QStringLiteral("textEditContent"))->toPlainText(),
             QStringLiteral("Audio version 1.2"));
    QCOMPARE(prompt.contentsMargins(), QMargins(20, 20, 20, 20));

    // The image is filled with transparent pixels first, so anything the bubble does not paint
    // keeps alpha 0.
    QImage image(prompt.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    prompt.findChild<QTextEdit*>()->hide();  // only the painted bubble
    // Only DrawChildren is passed, without DrawWindowBackground, so the image holds just what the
    // widget paints itself.
    prompt.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRgb bubble = qRgb(74, 74, 74);
    QCOMPARE(image.pixel(120, 12), bubble);         // inside the rounded rectangle
    QCOMPARE(qAlpha(image.pixel(5, 5)), 0);         // outside it
    // 40 % of the 80-pixel height is y 32.
    QCOMPARE(image.pixel(8, 32), bubble);           // the arrow at 40 % of the height
    QCOMPARE(qAlpha(image.pixel(8, 60)), 0);        // no arrow lower down
    QCOMPARE(qAlpha(image.pixel(10, 10)), 0);       // the corner is rounded
}

void TestWindowWidgets::overlayFollowsListedDialogs()
{
    // instance() returns the same object on every call.
    MaskWidget* overlay = MaskWidget::instance();
    QCOMPARE(MaskWidget::instance(), overlay);
    QWidget mainWindow;
    mainWindow.setObjectName(QStringLiteral("MainWindow"));
    mainWindow.setGeometry(40, 30, 500, 400);
    mainWindow.show();
    overlay->setMainWidget(&mainWindow);
    // A dialog is matched by its object name against this list; dialogs with other names do not
    // show the overlay.
    overlay->setDialogNames({QStringLiteral("FormCustomizeMessagebox"), QStringLiteral("FormUpgrade")});

    QDialog unlisted;
    unlisted.setObjectName(QStringLiteral("SomethingElse"));
    unlisted.show();
    QVERIFY(!overlay->isVisible());
    unlisted.hide();

    QDialog upgrade;
    upgrade.setObjectName(QStringLiteral("FormUpgrade"));
    upgrade.show();
    QVERIFY(overlay->isVisible());
    QCOMPARE(overlay->parentWidget(), &mainWindow);
    // The overlay is a child of the main window and covers its whole rect, whose origin is (0, 0).
    QCOMPARE(overlay->geometry(), mainWindow.rect());

    FormCustomizeMessagebox box(QStringLiteral("second"), 0, false);
    box.show();
    QVERIFY(overlay->isVisible());
    box.hide();
    QVERIFY(!overlay->isVisible());  // hiding either listed dialog hides it
    upgrade.hide();
    QVERIFY(!overlay->isVisible());
}

// The overlay dims by painting a translucent colour over the window's own
// contents: no window opacity, which a desktop without a compositor ignores.
void TestWindowWidgets::overlayDimsWithATranslucentColour()
{
    QWidget mainWindow;
    mainWindow.setObjectName(QStringLiteral("MainWindow"));
    // The white palette and the filled background give a known colour under the overlay for the
    // pixel check.
    mainWindow.setAutoFillBackground(true);
    QPalette white = mainWindow.palette();
    white.setColor(QPalette::Window, Qt::white);
    mainWindow.setPalette(white);
    mainWindow.resize(300, 200);
    mainWindow.show();
    MaskWidget* overlay = MaskWidget::instance();
    overlay->setMainWidget(&mainWindow);
    overlay->setDialogNames({QStringLiteral("FormAbnormal")});
    QDialog abnormal;
    abnormal.setObjectName(QStringLiteral("FormAbnormal"));
    abnormal.show();
    QVERIFY(overlay->isVisible());
    // The dimming does not come from window opacity, which stays at 1.0.
    QCOMPARE(overlay->windowOpacity(), 1.0);
    // An alpha of 179 is about 0.7 of 255.
    QCOMPARE(overlay->dimColour().rgba(), qRgba(44, 44, 44, 179));

    // 0.7 of (44, 44, 44) over white.
    const QColor seen = mainWindow.grab().toImage().pixelColor(150, 100);
    // 0.7 × 44 + 0.3 × 255 = 30.8 + 76.5 ≈ 107 for each channel; the tolerance of 2 absorbs
    // rounding in the blend.
    for (int channel : {seen.red(), seen.green(), seen.blue()})
        QVERIFY2(qAbs(channel - 107) <= 2, qPrintable(seen.name()));
    abnormal.hide();
    QVERIFY(!overlay->isVisible());
    // With the dialog hidden, the grabbed pixel is plain white again, so nothing is left painted.
    QCOMPARE(mainWindow.grab().toImage().pixelColor(150, 100), QColor(Qt::white));
    // The shared instance outlives this function, while mainWindow is destroyed when it ends.
    overlay->setMainWidget(nullptr);
}

void TestWindowWidgets::titleBarLayout()
{
    titleBar bar;
    // The bar has a fixed height of 45, with equal minimum and maximum.
    QCOMPARE(bar.minimumHeight(), 45);
    QCOMPARE(bar.maximumHeight(), 45);
    const QStringList order = {QStringLiteral("btnModeLight"), QStringLiteral("btnLanguage"),
                               QStringLiteral("btnMinimize"), QStringLiteral("btnMaximize"),
                               QStringLiteral("btnCloseWindow")};
    QLayout* layout = bar.layout();
    QVERIFY(layout);
    // Six layout items: a leading spacer, then the five buttons in the listed order.
    QCOMPARE(layout->count(), 6);
    QVERIFY(layout->itemAt(0)->spacerItem());
    for (int i = 0; i < order.size(); ++i) {
        auto* button = qobject_cast<QPushButton*>(layout->itemAt(i + 1)->widget());
        QVERIFY(button);
        QCOMPARE(button->objectName(), order[i]);
        QCOMPARE(button->size(), QSize(36, 36));
        QVERIFY(button->isFlat());
        // The first two buttons, mode and language, use 24-pixel icons; the window buttons use 36.
        const int icon = i < 2 ? 24 : 36;
        QCOMPARE(button->iconSize(), QSize(icon, icon));
    }
}

void TestWindowWidgets::titleBarMaximiseAndDoubleClick()
{
    QWidget window;
    // The bar is a child of the window and sits in its layout, so its buttons act on that window.
    auto* bar = new titleBar(&window);
    (new QVBoxLayout(&window))->addWidget(bar);
    window.show();
    auto* maximise = bar->findChild<QPushButton*>(QStringLiteral("btnMaximize"));

    // Maximising switches the button's style sheet to the restore icon, and restoring switches it
    // back to the maximise icon.
    QTest::mouseClick(maximise, Qt::LeftButton);
    QVERIFY(window.isMaximized());
    QVERIFY(maximise->styleSheet().contains(QLatin1String("icon-normal.png")));

    // The double-click is at (5, 20), left of the buttons over the spacer, and toggles the window
    // state just as the button does.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(5, 20));
    QVERIFY(!window.isMaximized());
    QVERIFY(maximise->styleSheet().contains(QLatin1String("icon-max.png")));

    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(5, 20));
    QVERIFY(window.isMaximized());

    // clickMaximize() toggles the window the same way a click on the button does.
    bar->clickMaximize();
    QVERIFY(!window.isMaximized());

    // The icon also follows state changes made outside the bar.
    window.showMaximized();  // maximised by the window system, not the button
    QVERIFY(maximise->styleSheet().contains(QLatin1String("icon-normal.png")));
    window.showNormal();
    QVERIFY(maximise->styleSheet().contains(QLatin1String("icon-max.png")));

    QTest::mouseClick(bar->findChild<QPushButton*>(QStringLiteral("btnMinimize")), Qt::LeftButton);
    QVERIFY(window.isMinimized());
    // The close button hides the window.
    QTest::mouseClick(bar->findChild<QPushButton*>(QStringLiteral("btnCloseWindow")), Qt::LeftButton);
    QVERIFY(!window.isVisible());
}

void TestWindowWidgets::titleBarLanguageIcon()
{
    titleBar bar;
    auto* language = bar.findChild<QPushButton*>(QStringLiteral("btnLanguage"));
    bar.setLanguageIcon(true);  // Chinese now: offers English
    QVERIFY(language->styleSheet().contains(QLatin1String(":/qss/light/icon-en.png")));
    bar.setLanguageIcon(false);
    QVERIFY(language->styleSheet().contains(QLatin1String(":/qss/light/icon-ch.png")));
}

QTEST_MAIN(TestWindowWidgets)
#include "test_windowwidgets.moc"
