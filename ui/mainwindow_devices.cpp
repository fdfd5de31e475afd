/*
 * Builds the window's device side and routes the device events. createCameraChannels must run
 * before createDeviceList, which receives *m_bar and dereferences m_upgrade and m_restartWatch.
 * wireDeviceList then loops the list's plug and state signals back into the list through the
 * window's slots and only then starts it. The other slots hand clicks, icon changes and
 * extension-unit reinitialisation to the DeviceList.
 */
#include "ui/mainwindow.h"

#include <QDebug>

#include "app/modelcatalogue.h"
#include "device/bar.h"
#include "device/camerarefresh.h"
#include "device/uvcextensionunit.h"
#include "platform/platform.h"
#include "ui/devicelist.h"
#include "ui/previewpane.h"
#include "ui/restartwatch.h"
#include "ui_mainwindow.h"

void MainWindow::createCameraChannels()
{
    m_bar = new Bar(m_platform, this);
    // m_dshow and m_uvc point into the bar, so they stay usable only while m_bar, parented to the
    // window, lives.
    m_dshow = &m_bar->cameras();
    m_uvc = &m_bar->uvc();
    connect(m_bar, &Bar::settingChanged, this, &MainWindow::slotOnSettingChanged);
}

void MainWindow::createDeviceList()
{
    m_restartWatch = new RestartWatch(this);
    const DeviceList::Widgets widgets{ui->listWidgetCamera, ui->labelIcon,     ui->labelDevice,
                                      ui->labelState,       ui->labelDevModel, ui->labelDevVer,
                                      ui->label_xmosVer,    ui->btnAudioVersionPrompt};
    m_devices = new DeviceList(widgets, *m_bar, m_camera, *m_upgrade, *m_restartWatch, m_platform,
                               m_styleIndex, this);
    connect(m_devices, &DeviceList::plugged, this, &MainWindow::onCameraPlugged);
    connect(m_devices, &DeviceList::cameraState, this, &MainWindow::onCameraState);
    connect(m_devices, &DeviceList::opened, this, &MainWindow::showOpenedCamera);
    connect(m_devices, &DeviceList::closing, m_preview, &PreviewPane::cameraClosed);
    connect(m_devices, &DeviceList::controlsWanted, this, &MainWindow::setControlsEnabled);
}

// Construction steps 8 to 12: hot-plug wiring, notifications, the first list.
void MainWindow::wireDeviceList()
{
    connect(m_restartWatch, &RestartWatch::gaveUp, this, &MainWindow::restartGaveUp);
    // DirectConnection makes the forwarding slot run inside the emit, in the emitting thread,
    // instead of being queued.
    connect(this, &MainWindow::onCameraPlugged, this, &MainWindow::slotOnCameraPlugged, Qt::DirectConnection);
    connect(this, &MainWindow::onCameraState, this, &MainWindow::slotOnCameraState, Qt::DirectConnection);
    // Started only after every connection, so the signals of the first list already reach their
    // slots.
    m_devices->start(m_productFamily);
}

void MainWindow::connectExtensionUnit()
{
    connect(m_uvc, &UVCExtensionUnit::reInitUvc, this, &MainWindow::slotReInitUvcEx);
}

// The pages read the bar just opened and follow its changes made elsewhere.
void MainWindow::showOpenedCamera()
{
    // The refresh is taken before the reads and reported after them, so the report covers every
    // read queryAllSettings makes.
    const CameraRefresh refresh;
    queryAllSettings();
    reportTimeoutOf(refresh);
    followCameraChanges();
}

void MainWindow::slotOnSingleClickedCameraItem(QListWidgetItem* item) { m_devices->clickItem(item); }
void MainWindow::slotOnCameraPlugged(bool plug, QString path) { m_devices->cameraPlugged(plug, path); }

void MainWindow::slotOnCameraState(int state, QString name)
{
    m_devices->showState(state, name);
    // A disconnect also closes any open prompt.
    if (state == ModelCatalogue::kStateDisconnected)
        closePrompt();
}

void MainWindow::slotIconChangge(QListWidgetItem* current, QListWidgetItem* previous)
{
    m_devices->showIcons(current, previous);
}

void MainWindow::slotReInitUvcEx()
{
    qDebug() << "MainWindow::slotReInitUvcEx";
    // Answers the extension unit's reInitUvc signal by having the list open the unit again.
    m_devices->reopenExtensionUnit();
}
