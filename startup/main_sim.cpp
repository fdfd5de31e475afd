#include "startup/application.h"
#include "app/productsettings.h"
#include "cli/simulatorbridge.h"
#include "platform/sim/simplatform.h"
#include "platform/sim/simulatorwindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

// The Simulator window opens beside the main window once the event loop
// runs; oriactl --sim-window reaches the same bars.
static void openSimulatorWindow(SimPlatform& platform)
{
    QTimer::singleShot(0, [&platform] { SimulatorWindow::openBesideMainWindow(platform.system()); });
    const int family = ProductSettings(QCoreApplication::applicationDirPath()).productFamily();
    auto* commands = new SimulatorCommandServer(platform, family, QCoreApplication::instance());
    commands->listen();
}

int main(int argc, char* argv[])
{
    // The application object does not exist yet; the executable's own link
    // gives the application directory that holds product.ini.
    const QString applicationDir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    SimPlatform platform;
    platform.system().plugVideoBar(ProductSettings(applicationDir).productFamily());
    // A real bar takes a while to boot its new firmware after an upgrade;
    // the window shows it as restarting meanwhile.
    platform.system().setBootBackDelay(8000);
    return runApplication(argc, argv, platform, [&platform] { openSimulatorWindow(platform); });
}
