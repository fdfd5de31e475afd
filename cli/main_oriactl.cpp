#include "app/logging.h"
#include "app/productsettings.h"
#include "app/translation.h"
#include "cli/oriactl.h"
#include "cli/oriactllanguage.h"
#include "platform/linux/linuxplatform.h"
#include "platform/sim/simplatform.h"

#include <QCoreApplication>
#include <QDebug>
#include <QProcessEnvironment>
#include <QTextStream>
#include <QTranslator>

#include <cstdio>
#include <unistd.h>

namespace {

// Bars of these friendly names, or one bar of the branding.
std::unique_ptr<Platform> simulatedPlatform(int productFamily, const QStringList& names)
{
    auto simulated = std::make_unique<SimPlatform>();
    if (names.isEmpty())
        simulated->system().plugVideoBar(productFamily);
    // NAME or NAME@SERIAL: a bar without a serial number, or with this one.
    for (const QString& name : names) {
        SimSystem::DeviceDescription bar = SimSystem::videoBarDescription(productFamily);
        const int at = name.lastIndexOf(QLatin1Char('@'));
        bar.friendlyName = at < 0 ? name : name.left(at);
        bar.serialNumber = at < 0 ? QString() : name.mid(at + 1);
        simulated->system().plugDevice(bar);
    }
    return simulated;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int productFamily = ProductSettings(QCoreApplication::applicationDirPath()).productFamily();

    qInstallMessageHandler(Logging::fileOnlyMessageHandler);
    Logging::prepareLogFile();
    qInfo().noquote() << "oriactl" << QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));

    // The locale chooses the language of every line, the upgrade's steps
    // and messages (the application's translator) as well as oriactl's own.
    QTranslator chinese;
    if (localeAsksForChinese(QProcessEnvironment::systemEnvironment())) {
        if (loadChineseTranslation(chinese, QCoreApplication::applicationDirPath())) {
            QCoreApplication::installTranslator(&chinese);
            OriactlLanguage::setTranslator(&chinese);
        } else {
            qWarning() << "cannot load zh_tr.qm, oriactl stays in English";
        }
    }

    // Held to the end of main: the bars' handles go before the platform.
    std::unique_ptr<Platform> made;
    const auto makePlatform = [&made, productFamily](bool simulate, const QStringList& names) -> Platform& {
        made = simulate ? simulatedPlatform(productFamily, names) : createLinuxPlatform();
        return *made;
    };
    // A person at a terminal both reads the answers (a progress bar, a
    // question) and types; output into a file or a pipe gets plain lines.
    const bool onTerminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    QTextStream out(stdout);
    QTextStream err(stderr);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 writes UTF-8; Qt 5 the locale's encoding, which may be plain
    // ASCII when only LANGUAGE asks for Chinese.
    if (OriactlLanguage::chinese()) {
        out.setCodec("UTF-8");
        err.setCodec("UTF-8");
    }
#endif
    return runOriactl(QCoreApplication::arguments().mid(1), out, err, makePlatform, productFamily, onTerminal,
                      UpgradeSetup::forProgram());
}
