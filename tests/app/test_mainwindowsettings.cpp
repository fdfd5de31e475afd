// The main window's own use of the settings file and the screens: what it
// reads while it is built, what it writes when it closes, the screen-count
// rule and the restart request. The test lives in a directory of its own
// because the window keeps product.ini beside the executable.
#include <QtTest>

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QTimer>

#include "app/language.h"
#include "platform/platform.h"
#include "platform/sim/simplatform.h"
#include "ui/mainwindow.h"

namespace {

// product.ini lives beside the test executable, where the window looks for it.
QString settingsPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/product.ini");
}

void writeSettings(const QByteArray& text)
{
    QFile file(settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

}  // namespace

class TestMainWindowSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void logoFollowsProductFamily_data();
    void logoFollowsProductFamily();
    void closeWritesWindowStyleAndLanguage_data();
    void closeWritesWindowStyleAndLanguage();
    void screenCountChange_data();
    void screenCountChange();
    void restartEndsLoopWithRestartCode();

private:
    SimPlatform m_platform;
};

void TestMainWindowSettings::initTestCase()
{
    // Registers the resources bundle before any window is built.
    Q_INIT_RESOURCE(resources);
}

void TestMainWindowSettings::init()
{
    // Every test starts without a settings file and with the language flag off, because the window
    // reads both while it is built.
    QFile::remove(settingsPath());
    g_languageCN = false;
}

void TestMainWindowSettings::cleanupTestCase()
{
    QFile::remove(settingsPath());
}

void TestMainWindowSettings::logoFollowsProductFamily_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("logoShown");
    QTest::newRow("no settings file") << QByteArray() << false;
    QTest::newRow("family 0") << QByteArray("[product_model]\nmain=0\n") << false;
    QTest::newRow("family 1") << QByteArray("[product_model]\nmain=1\n") << true;
    // Every family but 0 shows the logo, including 2, which lies outside the table.
    QTest::newRow("family 2, outside the table") << QByteArray("[product_model]\nmain=2\n") << true;
}

void TestMainWindowSettings::logoFollowsProductFamily()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, logoShown);
    if (!ini.isEmpty())
        writeSettings(ini);
    MainWindow window(nullptr, m_platform);
    // Shown first, because isVisible is false for any child of a window that is not visible.
    window.show();
    auto* logo = window.findChild<QLabel*>(QStringLiteral("labLogo"));
    QVERIFY(logo);
    QCOMPARE(logo->isVisible(), logoShown);
}

// Any non-zero style index selects the dark theme and is written back as it was read.
void TestMainWindowSettings::closeWritesWindowStyleAndLanguage_data()
{
    QTest::addColumn<QString>("styleIndex");
    QTest::newRow("dark, index 1") << QStringLiteral("1");
    QTest::newRow("dark, index 2") << QStringLiteral("2");
}

void TestMainWindowSettings::closeWritesWindowStyleAndLanguage()
{
    QFETCH(QString, styleIndex);
    writeSettings("[product_model]\nmain=1\n[style]\nindex=" + styleIndex.toUtf8() + "\n");
    g_languageCN = true;
    {
        MainWindow window(nullptr, m_platform);
        window.show();
        QCloseEvent close;
        // Sending the event runs closeEvent directly, which writes the settings and accepts the
        // event.
        QCoreApplication::sendEvent(&window, &close);
        QVERIFY(close.isAccepted());

        QSettings settings(settingsPath(), QSettings::IniFormat);
        // The stored position and size are those of frameGeometry, written as plain numbers.
        const QRect frame = window.frameGeometry();
        QCOMPARE(settings.value("window/left").toString(), QString::number(frame.x()));
        QCOMPARE(settings.value("window/top").toString(), QString::number(frame.y()));
        QCOMPARE(settings.value("window/width").toString(), QString::number(frame.width()));
        QCOMPARE(settings.value("window/height").toString(), QString::number(frame.height()));
        QCOMPARE(settings.value("style/index").toString(), styleIndex);
        // The global language flag set before the window was built is written as the string true.
        QCOMPARE(settings.value("ChangeLanguage/LanguageCN").toString(), QStringLiteral("true"));
        QCOMPARE(settings.value("product_model/main").toString(), QStringLiteral("1"));
    }
}

void TestMainWindowSettings::screenCountChange_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("resized");
    QTest::newRow("one screen left") << 1 << true;
    QTest::newRow("two screens") << 2 << false;
}

void TestMainWindowSettings::screenCountChange()
{
    QFETCH(int, count);
    QFETCH(bool, resized);
    MainWindow window(nullptr, m_platform);
    // With no minimum size left, the expected size depends only on minimumSizeHint.
    window.setMinimumSize(0, 0);
    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.move(10, 20);
    const QRect before = window.geometry();
    // Called directly with the new count; only a single remaining screen triggers the resize and
    // centring.
    window.slotScreenCountChanged(count);
    if (!resized) {
        QCOMPARE(window.geometry(), before);
        return;
    }
    // 900 x 600 unless the form needs more; centred with the size it took.
    const QSize size = QSize(900, 600).expandedTo(window.minimumSizeHint());
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    QCOMPARE(window.size(), size);
    // For example, a 1920 × 1080 virtual desktop with a 900 × 600 window gives the position 510,
    // 240.
    QCOMPARE(window.pos(), QPoint((desktop.width() - size.width()) / 2, (desktop.height() - size.height()) / 2));
}

void TestMainWindowSettings::restartEndsLoopWithRestartCode()
{
    MainWindow window(nullptr, m_platform);
    // The zero timer fires once the loop below runs, so slotRestartApp ends that loop, and 773 is
    // Constants::kRestartExitCode.
    QTimer::singleShot(0, &window, &MainWindow::slotRestartApp);
    QEventLoop loop;
    QCOMPARE(loop.exec(), 773);
}

QTEST_MAIN(TestMainWindowSettings)
#include "test_mainwindowsettings.moc"
