// The bar that restarts after its upgrade: it stays the selected entry,
// greyed and marked as restarting, and no other bar is opened in its place
// until it is back (then it is opened again and shows its new firmware) or
// the wait for it has run out.
#include "ui/mainwindow.h"

#include <QDebug>

#include "app/modelcatalogue.h"
#include "ui/devicelist.h"
#include "ui/restartwatch.h"

void MainWindow::beginRestartWatch()
{
    qInfo().noquote() << "Waiting for the upgraded bar to restart:" << m_camera.name();
    // Its channels belong to the camera that left for the upgrade.
    m_devices->closeCamera();
    m_devices->waitForRestart(m_camera.id(), m_camera.name());
}

// The recovered bar boots as a camera: it is waited for like an upgraded
// one, then opened. The bar open meanwhile, if any, is left alone.
void MainWindow::beginRecoveryRestartWatch()
{
    if (m_camera.isOpen())
        return;
    qInfo() << "Waiting for the recovered bar to restart.";
    m_devices->waitForRestart(QString(), tr("Recovered device"));
}

void MainWindow::restartGaveUp()
{
    qWarning() << "The upgraded bar did not come back within" << m_restartWatch->boundSeconds() << "seconds.";
    m_devices->endRestartWait();
    const QString name = m_camera.name();
    m_camera.forget();
    emit onCameraState(ModelCatalogue::kStateDisconnected, name);
    showMessage(tr("<h3>The device did not come back.</h3>\r\n It has not restarted within %1 seconds of its "
                   "upgrade. Please unplug and re-plug it.")
                    .arg(m_restartWatch->boundSeconds()),
                false);
    m_devices->rebuild();
}
