#include "startup/application.h"
#include "app/productsettings.h"
#include "cli/simulatorbridge.h"
#include "platform/platform.h"
#include "platform/sim/simplatform.h"
#include "platform/sim/simulatorwindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

// The Simulator window opens beside the main window once the event loop
// runs; oriactl --sim-window reaches the same bars.
static void openSimulatorWindow(SimSystem& system)
{
    QTimer::singleShot(0, [&system] { SimulatorWindow::openBesideMainWindow(system); });
    const int family = ProductSettings(QCoreApplication::applicationDirPath()).productFamily();
    auto* commands = new SimulatorCommandServer(family, QCoreApplication::instance());
    commands->listen();
}

int main(int argc, char* argv[])
{
    // The application object does not exist yet; the executable's own link
    // gives the application directory that holds product.ini.
    const QString applicationDir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    auto owned = std::make_unique<SimPlatform>();
    SimPlatform& platform = *owned;
    platform.system().plugVideoBar(ProductSettings(applicationDir).productFamily());
    // A real bar takes a while to boot its new firmware after an upgrade;
    // the window shows it as restarting meanwhile.
    platform.system().setBootBackDelay(8000);
    // The oriactl commands the simulator serves find the bars as the
    // installed platform.
    const ScopedPlatform installed(std::move(owned));
    return runApplication(argc, argv, platform, [&platform] { openSimulatorWindow(platform.system()); });
}
