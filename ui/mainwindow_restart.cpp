// The bar that restarts after its upgrade: it stays the selected entry,
// greyed and marked as restarting, and no other bar is opened in its place
// until it is back (then it is opened again and shows its new firmware) or
// the wait for it has run out.
#include "ui/mainwindow.h"

#include <QDebug>
#include <QListWidget>
#include <QStyle>

#include "app/modelcatalogue.h"
#include "device/dshowcamerawrapper.h"
#include "ui/restartwatch.h"
#include "ui_mainwindow.h"

namespace {

// The style sheets grey the selected entry of a list marked restarting.
void markRestarting(QListWidget* list, bool restarting)
{
    if (list->property("restarting").toBool() == restarting)
        return;
    list->setProperty("restarting", restarting);
    list->style()->unpolish(list);
    list->style()->polish(list);
}

}  // namespace

void MainWindow::beginRestartWatch()
{
    const QListWidgetItem* item = listItemOf(m_camera.id());
    m_restartWatch->start(m_camera.id(), m_camera.name(), item ? item->toolTip() : m_camera.name());
    qInfo().noquote() << "Waiting for the upgraded bar to restart:" << m_camera.name();
    // Its channels belong to the camera that left for the upgrade.
    closeCamera();
    showRestarting();
}

// The recovered bar boots as a camera: it is waited for like an upgraded
// one, then opened. The bar open meanwhile, if any, is left alone.
void MainWindow::beginRecoveryRestartWatch()
{
    if (m_camera.isOpen())
        return;
    const QString name = tr("Recovered device");
    m_restartWatch->start(QString(), name, name, listedIds());
    qInfo() << "Waiting for the recovered bar to restart.";
    showRestarting();
}

void MainWindow::showRestarting()
{
    QListWidgetItem* item = listItemOf(m_restartWatch->id());
    if (!item)  // away from the bus: it keeps its place in the list
        item = addListItem(-1, m_restartWatch->id(), m_restartWatch->name(), m_restartWatch->toolTip());
    showListItemSelected(item);
    markRestarting(ui->listWidgetCamera, true);
    emit onCameraState(ModelCatalogue::kStateRestarting, m_restartWatch->name());
}

// The list as the devices stand, with the restarting bar selected; the bar
// back among them is opened again.
void MainWindow::listWhileRestarting(const QList<CameraEntry>& entries)
{
    fillCameraList(entries);
    QListWidgetItem* back = nullptr;
    for (const QString& id : listedIds())
        if (!back && m_restartWatch->isBack(id))
            back = listItemOf(id);
    if (!back) {
        showRestarting();
        return;
    }
    qInfo().noquote() << "The upgraded bar is back:" << m_restartWatch->name();
    endRestartWatch();
    showListItemSelected(back);
    openListedCamera(back);
}

void MainWindow::endRestartWatch()
{
    m_restartWatch->stop();
    markRestarting(ui->listWidgetCamera, false);
}

void MainWindow::restartGaveUp()
{
    qWarning() << "The upgraded bar did not come back within" << m_restartWatch->boundSeconds() << "seconds.";
    markRestarting(ui->listWidgetCamera, false);
    const QString name = m_camera.name();
    m_camera.forget();
    emit onCameraState(ModelCatalogue::kStateDisconnected, name);
    showMessage(tr("<h3>The device did not come back.</h3>\r\n It has not restarted within %1 seconds of its "
                   "upgrade. Please unplug and re-plug it.")
                    .arg(m_restartWatch->boundSeconds()),
                false);
    clearCameraList();
    refreshCameraList();
}
