// Renders the main window in the light and dark theme, in English and in
// Chinese, to PNG files: render_screenshots <output directory>. Run with
// QT_QPA_PLATFORM=offscreen; `make screenshots` writes them to docs/, and
// once more with QT_SCALE_FACTOR=2 and the argument "scale2" the window as a
// screen scaled 200 % shows it.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryFile>
#include <QTranslator>

#include "app/language.h"
#include "platform/platform.h"
#include "platform/sim/simplatform.h"
#include "platform/sim/simulatorwindow.h"
#include "tests/activewindow.h"
#include "tests/labelpixmap.h"
#include "ui/mainwindow.h"

namespace {

const QSize kShotSize(1440, 860);

// The window at the pictures' size, in the chosen theme.
void prepareWindow(MainWindow& window, bool dark)
{
    window.setMinimumSize(0, 0);
    // A small offscreen screen maximises the window; restore it the way a
    // user would, so the title bar shows the maximise icon.
    if (window.isMaximized())
        window.findChild<QPushButton*>(QStringLiteral("btnMaximize"))->click();
    window.resize(kShotSize);
    if (dark)
        window.findChild<QPushButton*>(QStringLiteral("btnModeLight"))->click();
}

bool renderWindow(Platform& platform, const QString& path, bool dark)
{
    MainWindow window(nullptr, platform);
    prepareWindow(window, dark);
    QApplication::processEvents();
    const bool saved = window.grab().save(path);
    if (dark)
        window.findChild<QPushButton*>(QStringLiteral("btnModeLight"))->click();
    return saved;
}

// The window at a screen's size with the live preview of the simulated bar
// running, the Support page beside it in a second picture.
bool renderPreview(Platform& platform, const QString& path, const QSize& size)
{
    MainWindow window(nullptr, platform);
    window.setMinimumSize(0, 0);
    if (window.isMaximized())
        window.findChild<QPushButton*>(QStringLiteral("btnMaximize"))->click();
    window.resize(size);
    window.show();
    auto* start = window.findChild<QLabel*>(QStringLiteral("labelTips"));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(start->mapToGlobal(QPoint(10, 10))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(start, &press);
    auto* preview = window.findChild<QLabel*>(QStringLiteral("labPreview"));
    QElapsedTimer waited;
    waited.start();
    while (labelPixmap(*preview).isNull() && waited.elapsed() < 15000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!window.grab().save(path))
        return false;
    window.findChild<QAbstractButton*>(QStringLiteral("btnNavSupport"))->click();
    QApplication::processEvents();
    return window.grab().save(QString(path).replace(QStringLiteral("preview"), QStringLiteral("support")));
}

// The window reached from the keyboard: the direction pad has the focus
// (tracking off, zoomed in, so that the pad shows and works).
bool renderFocus(Platform& platform, const QString& path, bool dark)
{
    MainWindow window(nullptr, platform);
    prepareWindow(window, dark);
    window.show();
    setActiveWindow(&window);
    auto* mode = window.findChild<QComboBox*>(QStringLiteral("comboBoxTrackMode"));
    mode->setCurrentIndex(mode->count() - 1);  // Off
    window.findChild<QSlider*>(QStringLiteral("sliderZoom"))->setValue(200);
    window.findChild<QWidget*>(QStringLiteral("widgetDirectionBg"))->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const bool saved = window.grab().save(path);
    if (dark)
        window.findChild<QPushButton*>(QStringLiteral("btnModeLight"))->click();
    return saved;
}

// The preview running with the focus on it: the ring shows over the picture.
bool renderPreviewFocus(Platform& platform, const QString& path)
{
    MainWindow window(nullptr, platform);
    prepareWindow(window, false);
    window.show();
    setActiveWindow(&window);
    auto* preview = window.findChild<QLabel*>(QStringLiteral("labPreview"));
    preview->setFocus(Qt::TabFocusReason);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(preview, &space);
    QElapsedTimer waited;
    waited.start();
    while (labelPixmap(*preview).isNull() && waited.elapsed() < 15000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();
    return window.grab().save(path);
}

// oria-sim's Simulator window with two bars, one of them in its boot loader.
bool renderSimulator(const QString& path)
{
    SimSystem system;
    system.plugVideoBar(0);
    system.enterBootLoader(system.plugVideoBar(0), simbar::BootStage::UBoot);
    system.plugVideoBar(1);
    SimulatorWindow window(system);
    window.show();
    QApplication::processEvents();
    return window.grab().save(path);
}

}  // namespace

int main(int argc, char* argv[])
{
    // A 3840 x 2160 offscreen screen: at scale 2 the window has the room of
    // a 1920 x 1080 desktop (the default offscreen screen would maximise it).
    QTemporaryFile screens;
    if (argc == 3 && QByteArray(argv[2]) == "scale2" && screens.open()) {
        screens.write(R"({"screens":[{"name":"scaled","x":0,"y":0,"width":3840,"height":2160,)"
                      R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
        screens.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    }
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);
    const bool scale2 = argc == 3 && QByteArray(argv[2]) == "scale2";
    if (argc != 2 && !scale2) {
        qCritical("usage: render_screenshots <output directory> [scale2]");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path())) {
        qCritical("cannot create %s", argv[1]);
        return 1;
    }

    const auto platform = std::make_unique<SimPlatform>();
    platform->system().plugVideoBar(0);

    QTranslator chinese;
    if (!chinese.load(QStringLiteral(ORIA_BIN_DIR "/zh_tr.qm"))) {
        qCritical("cannot load zh_tr.qm from %s", ORIA_BIN_DIR);
        return 1;
    }

    if (scale2) {
        // The light English window, every pixel doubled by the scale factor.
        const QString path = out.filePath(QStringLiteral("screenshot-light-en-scale2.png"));
        QApplication::setFont(QFont(QStringLiteral("Segoe UI"), 12));
        if (!renderWindow(*platform, path, false)) {
            qCritical("cannot write %s", qPrintable(path));
            return 1;
        }
        qInfo("wrote %s", qPrintable(path));
        return 0;
    }

    for (const QSize& screen : {QSize(1920, 1080), QSize(1366, 768)}) {
        const QString path =
            out.filePath(QStringLiteral("screenshot-preview-%1x%2.png").arg(screen.width()).arg(screen.height()));
        if (!renderPreview(*platform, path, screen)) {
            qCritical("cannot write %s", qPrintable(path));
            return 1;
        }
        qInfo("wrote %s", qPrintable(path));
    }

    QApplication::setFont(QFont(QStringLiteral("Segoe UI"), 12));
    for (bool dark : {false, true}) {
        const QString path = out.filePath(QStringLiteral("screenshot-focus-%1.png")
                                              .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
        if (!renderFocus(*platform, path, dark)) {
            qCritical("cannot write %s", qPrintable(path));
            return 1;
        }
        qInfo("wrote %s", qPrintable(path));
    }

    {
        const QString path = out.filePath(QStringLiteral("screenshot-focus-preview.png"));
        if (!renderPreviewFocus(*platform, path)) {
            qCritical("cannot write %s", qPrintable(path));
            return 1;
        }
        qInfo("wrote %s", qPrintable(path));
    }

    for (bool inChinese : {false, true}) {
        g_languageCN = inChinese;
        QApplication::setFont(QFont(inChinese ? QStringLiteral("Microsoft YaHei") : QStringLiteral("Segoe UI"), 12));
        if (inChinese)
            QApplication::installTranslator(&chinese);
        for (bool dark : {false, true}) {
            const QString path = out.filePath(QStringLiteral("screenshot-%1-%2.png")
                                                  .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                       inChinese ? QStringLiteral("zh") : QStringLiteral("en")));
            if (!renderWindow(*platform, path, dark)) {
                qCritical("cannot write %s", qPrintable(path));
                return 1;
            }
            qInfo("wrote %s", qPrintable(path));
        }
        if (inChinese) {
            const QString path = out.filePath(QStringLiteral("screenshot-simulator-zh.png"));
            if (!renderSimulator(path)) {
                qCritical("cannot write %s", qPrintable(path));
                return 1;
            }
            qInfo("wrote %s", qPrintable(path));
        }
    }
    return 0;
}
