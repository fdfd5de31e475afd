/*
 * Tests the pure geometry helpers of WindowGeometry: choosing a display mode from a screen's
 * logical and physical size, placing a window centred on the screen under the cursor, the size to
 * take after the screen count changes, and centring on the desktop. Each data-driven test feeds
 * its rows straight to one helper and compares every field of the result, so nothing is shared
 * between rows. QTEST_APPLESS_MAIN runs them without any application object.
 */
#include <QtTest>

#include "app/windowgeometry.h"

using namespace WindowGeometry;

class TestWindowGeometry : public QObject
{
    Q_OBJECT
private slots:
    void displayMode_data();
    void displayMode();
    void placement_data();
    void placement();
    void screenCountChange_data();
    void screenCountChange();
    void centredOnDesktop();
};

void TestWindowGeometry::displayMode_data()
{
    QTest::addColumn<int>("logicalWidth");
    QTest::addColumn<int>("physicalWidth");
    QTest::addColumn<int>("physicalHeight");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("minimumSize");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("maximise");

    // The window's screen: 1920 x 1080 whole, 1860 x 1040 beside a panel and
    // above the task bar.
    const QSize screen(1920, 1080);
    // A default, invalid QSize: the expected size for rows whose mode gives the window no explicit
    // size.
    const QSize keep;
    const QSize mode1Minimum(1280, 720);
    const QSize mode5Minimum(1330, 777);
    const QSize mode5Size(1440, 772);
    QTest::newRow("4K at 150%: mode 2") << 2560 << 3840 << 2160 << 2 << screen << keep << true;
    QTest::newRow("4K at 175%: mode 2") << 2194 << 3840 << 2160 << 2 << screen << keep << true;
    QTest::newRow("4K at 200%: mode 1") << 1920 << 3840 << 2160 << 1 << mode1Minimum << keep << false;
    QTest::newRow("4K at 300%: mode 1") << 1280 << 3840 << 2160 << 1 << mode1Minimum << keep << false;
    QTest::newRow("2880 at 150%: mode 1") << 1920 << 2880 << 1800 << 1 << mode1Minimum << keep << false;
    // These three rows pin a boundary around 2048 pixels: 2049/1366 and 2046/1364 are both exactly
    // 1.5 yet choose different modes, and 2048/1365 (about 1.5004) chooses mode 2.
    QTest::newRow("2049 at exactly 150%: mode 1") << 1366 << 2049 << 1152 << 1 << mode1Minimum << keep << false;
    QTest::newRow("2046 at exactly 150%: mode 2") << 1364 << 2046 << 1152 << 2 << screen << keep << true;
    QTest::newRow("2048 just above 150%: mode 2") << 1365 << 2048 << 1152 << 2 << screen << keep << true;
    QTest::newRow("2560 at 200%: mode 2") << 1280 << 2560 << 1440 << 2 << screen << keep << true;
    QTest::newRow("1920 at 150%: mode 2") << 1280 << 1920 << 1080 << 2 << screen << keep << true;
    QTest::newRow("1600 at 125%: mode 5") << 1280 << 1600 << 900 << 5 << mode5Minimum << mode5Size << false;
    QTest::newRow("1920 at 100%: mode 5") << 1920 << 1920 << 1080 << 5 << mode5Minimum << mode5Size << false;
    QTest::newRow("1440 x 900: mode 5") << 1440 << 1440 << 900 << 5 << mode5Minimum << mode5Size << false;
    // Mode 3 takes the screen's whole width (1920) as its minimum and the available width (1860)
    // as its size, with the 772 height that mode 5 also uses.
    QTest::newRow("1439 x 900: mode 3") << 1439 << 1439 << 900 << 3 << QSize(1920, 772) << QSize(1860, 772) << false;
    QTest::newRow("1280 x 772: mode 3") << 1280 << 1280 << 772 << 3 << QSize(1920, 772) << QSize(1860, 772) << false;
    QTest::newRow("1366 x 768: mode 4") << 1366 << 1366 << 768 << 4 << screen << screen << true;
    // A logical width of 0 must give the same result as the unscaled 1366 x 768 row above.
    QTest::newRow("no logical width: unscaled") << 0 << 1366 << 768 << 4 << screen << screen << true;
}

void TestWindowGeometry::displayMode()
{
    QFETCH(int, logicalWidth);
    QFETCH(int, physicalWidth);
    QFETCH(int, physicalHeight);
    QFETCH(int, mode);
    QFETCH(QSize, minimumSize);
    QFETCH(QSize, size);
    QFETCH(bool, maximise);

    DisplayInfo display;
    display.logicalWidth = logicalWidth;
    display.physicalWidth = physicalWidth;
    display.physicalHeight = physicalHeight;
    // Every row shares this screen, so the 1920 and 1860 widths in the expected sizes come from
    // these two rectangles.
    display.screenGeometry = QRect(0, 0, 1920, 1080);
    display.availableGeometry = QRect(60, 0, 1860, 1040);
    const DisplayMode result = chooseDisplayMode(display);
    QCOMPARE(result.mode, mode);
    QCOMPARE(result.minimumSize, minimumSize);
    QCOMPARE(result.size, size);
    QCOMPARE(result.maximise, maximise);
}

void TestWindowGeometry::placement_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("expected");
    // Left screen is primary; the right one starts at x 2000, leaving a gap.
    QTest::newRow("cursor on primary") << QPoint(100, 100) << QSize(1440, 772) << QPoint(240, 154);
    QTest::newRow("cursor on second") << QPoint(2100, 150) << QSize(1440, 772) << QPoint(2000 + 120, 100 + 214);
    // x 1950 falls in the gap before the second screen, so the primary screen is used.
    QTest::newRow("between screens: primary") << QPoint(1950, 100) << QSize(1440, 772) << QPoint(240, 154);
    // (1920 - 1439) / 2 = 240.5 and (1080 - 771) / 2 = 154.5, both truncated.
    QTest::newRow("odd difference truncates") << QPoint(0, 0) << QSize(1439, 771) << QPoint(240, 154);
    // (1920 - 1925) / 2 = -2.5 truncates toward zero, giving -2 and not -3.
    QTest::newRow("window wider than screen") << QPoint(0, 0) << QSize(1925, 1085) << QPoint(-2, -2);
    // The cursor lies in both the second and the third screen, and the third one is chosen: (2000
    // - 1000) / 2 = 500 and (1200 - 600) / 2 = 300.
    QTest::newRow("overlapping screens: last wins") << QPoint(3000, 300) << QSize(1000, 600)
                                                    << QPoint(2500 + 500, 200 + 300);
}

void TestWindowGeometry::placement()
{
    QFETCH(QPoint, cursor);
    QFETCH(QSize, window);
    QFETCH(QPoint, expected);
    const QRect primary(0, 0, 1920, 1080);
    // The third screen overlaps the second, which the last row relies on.
    const QVector<QRect> screens = {primary, QRect(2000, 100, 1680, 1200), QRect(2500, 200, 2000, 1200)};
    QCOMPARE(centredPosition(cursor, screens, primary, window), expected);
}

void TestWindowGeometry::screenCountChange_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("size");
    // Only a drop to one screen yields a size; two or no screens give a null QSize.
    QTest::newRow("one screen left") << 1 << QSize(900, 600);
    QTest::newRow("two screens") << 2 << QSize();
    QTest::newRow("none") << 0 << QSize();
}

void TestWindowGeometry::screenCountChange()
{
    QFETCH(int, count);
    QFETCH(QSize, size);
    QCOMPARE(sizeAfterScreenCountChange(count), size);
}

// Centred with the size the window really took (its minimum may enlarge it).
void TestWindowGeometry::centredOnDesktop()
{
    // (1920 - 900) / 2 = 510 and (1080 - 600) / 2 = 240; in the second case the 1330 x 777 size is
    // taller than the desktop, so (768 - 777) / 2 = -4.5 truncates to -4.
    QCOMPARE(WindowGeometry::centredOnDesktop(QSize(1920, 1080), QSize(900, 600)), QPoint(510, 240));
    QCOMPARE(WindowGeometry::centredOnDesktop(QSize(1366, 768), QSize(1330, 777)), QPoint(18, -4));
}

QTEST_APPLESS_MAIN(TestWindowGeometry)
#include "test_windowgeometry.moc"
