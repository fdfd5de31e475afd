/*
 * Starts the graphical program. It refuses to run without a reachable display, then builds the
 * QApplication and uses the language setting to choose the font and translation. Next it sets up
 * logging and the handling of termination signals. Finally it runs the main window's event loop
 * and turns the result into the exit code, starting a fresh copy when a restart was asked for.
 */
#include "startup/application.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QTranslator>

#include <QFileInfo>

#include <cstdio>
#include <exception>

#include "app/language.h"
#include "app/logging.h"
#include "app/productsettings.h"
#include "app/translation.h"
#include "startup/displaycheck.h"
#include "startup/quitsignals.h"
#include "startup/restart.h"
#include "ui/mainwindow.h"

namespace {

const char* const kStartBanner = "---------------------------------------------------";

QFont applicationFont(bool chinese)
{
    // The font family depends on the language, at 12 points either way.
    return QFont(chinese ? QStringLiteral("Microsoft YaHei") : QStringLiteral("Segoe UI"), 12);
}

int runMainWindow(QApplication& app, Platform& platform)
{
    // The window lives on this function's stack, so it is destroyed once exec() returns.
    MainWindow window(nullptr, platform);
    window.show();
    return app.exec();
}

}  // namespace

int runApplication(int argc, char* argv[], Platform& platform, const std::function<void()>& started)
{
    const QString program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    // Checked before QApplication is constructed, because constructing it without a display would
    // abort the process.
    const QString noDisplay = missingDisplayMessage(program, QProcessEnvironment::systemEnvironment());
    if (!noDisplay.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(noDisplay));
        return 1;
    }
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);  // always on in Qt 6
#endif
    QApplication app(argc, argv);
    // Registers the built-in resources, which ":/main.ico" below needs.
    Q_INIT_RESOURCE(resources);
    if (started)
        started();

    const QString applicationDir = QCoreApplication::applicationDirPath();
    // Set before the font, the translator and the window, all of which depend on it.
    g_languageCN = ProductSettings(applicationDir).languageCN();
    QApplication::setFont(applicationFont(g_languageCN));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/main.ico")));
    // Relative paths opened later resolve against the program's folder.
    QDir::setCurrent(applicationDir);

    // The log file is prepared before the handler is installed, so the banner below already goes
    // to it.
    Logging::prepareLogFile();
    qInstallMessageHandler(Logging::messageHandler);
    qInfo() << kStartBanner;
    qInfo() << "- System Start!";
    qInfo() << kStartBanner;
    qInfo().noquote() << "settings file:" << ProductSettings(applicationDir).filePath()
                      << (ProductSettings::besideExecutable(applicationDir) ? "(beside the executable)"
                                                                           : "(the program folder is not writable)");

    QTranslator translator;
    // The translation is loaded either way but installed only for Chinese. It is installed before
    // the window is made, so the window's texts are translated.
    const bool translationLoaded = loadChineseTranslation(translator, applicationDir);
    if (g_languageCN) {
        if (!translationLoaded)
            qWarning() << "cannot load zh_tr.qm, the interface stays in English";
        app.installTranslator(&translator);
    }

    // Installed once the application object exists, because it attaches a notifier to qApp.
    closeWindowsOnTerminationSignals();
    int loopResult = 0;
    // An exception out of the event loop still unwinds the window, which
    // lets go of the camera, before the caller's platform goes.
    try {
        loopResult = runMainWindow(app, platform);
    } catch (const std::exception& exception) {
        qCritical() << "unhandled exception:" << exception.what();
        return 1;
    } catch (...) {
        qCritical() << "unhandled exception";
        return 1;
    }
    // Only the restart code starts a detached copy; any other result passes through.
    return Restart::exitCodeAfterEventLoop(loopResult, Restart::startDetachedCopy);
}
