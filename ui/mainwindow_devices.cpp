#include "ui/mainwindow.h"

#include <QDebug>
#include <QIcon>
#include <QListWidget>
#include <QMap>
#include <QScopedValueRollback>
#include <QTimer>

#include "app/language.h"
#include "app/modelcatalogue.h"
#include "device/cameralistrules.h"
#include "device/bar.h"
#include "device/camerarefresh.h"
#include "device/dshowcamerawrapper.h"
#include "device/uvcextensionunit.h"
#include "platform/hotplug.h"
#include "platform/knownguids.h"
#include "platform/platform.h"
#include "device/devicechangerules.h"
#include "ui/previewpane.h"
#include "ui/restartwatch.h"
#include "ui_mainwindow.h"

namespace {

constexpr int kRoleIndex = Qt::UserRole;  // 256: the camera entry's enumeration index
constexpr int kRoleName = Qt::UserRole + 1;  // 257: the full friendly name
constexpr int kRoleId = Qt::UserRole + 2;  // 258: the camera id
constexpr int kRolePort = Qt::UserRole + 3;  // 259: the USB port path, empty when unknown

const QSize kItemSize(150, 54);
const QSize kCurrentIconSize(66, 36);
const QString kCurrentItemIcon = QStringLiteral(":/qss/light/kv-icon-blue.png");

// Device-interface classes the window listens to; only video capture is acted on.
const Guid kNotifiedClasses[] = {knownguids::InterfaceClassVideoCapture, knownguids::InterfaceClassUsbDevice,
                                 knownguids::InterfaceClassDisk, knownguids::InterfaceClassHid,
                                 knownguids::InterfaceClassNetwork};

QIcon currentItemIcon()
{
    QIcon icon;
    icon.addFile(kCurrentItemIcon, kCurrentIconSize, QIcon::Selected, QIcon::Off);
    return icon;
}

}  // namespace

void MainWindow::createCameraChannels()
{
    m_bar = new Bar(m_platform, this);
    m_dshow = &m_bar->cameras();
    m_uvc = &m_bar->uvc();
    connect(m_bar, &Bar::settingChanged, this, &MainWindow::slotOnSettingChanged);
}

// Construction steps 8 to 12: hot-plug wiring, notifications, the first list.
void MainWindow::wireDeviceList()
{
    m_restartWatch = new RestartWatch(this);
    connect(m_restartWatch, &RestartWatch::gaveUp, this, &MainWindow::restartGaveUp);
    connect(this, &MainWindow::onCameraPlugged, this, &MainWindow::slotOnCameraPlugged, Qt::DirectConnection);
    registerDeviceNotifications();
    connect(this, &MainWindow::onCameraState, this, &MainWindow::slotOnCameraState, Qt::DirectConnection);
    connect(ui->listWidgetCamera, &QListWidget::itemClicked, this, &MainWindow::slotOnSingleClickedCameraItem);
    connect(ui->listWidgetCamera, &QListWidget::currentItemChanged, this, &MainWindow::slotIconChangge);
    // The keyboard moves the current row without a click: the row shown
    // selected is always the bar the window controls.
    connect(ui->listWidgetCamera, &QListWidget::currentItemChanged, this, &MainWindow::followListSelection);
    refreshCameraList();
}

void MainWindow::registerDeviceNotifications()
{
    Platform* platform = &m_platform;
    if (!platform) {
        qWarning() << "register device event failt!";
        return;
    }
    HotplugPort& hotplug = platform->hotplug();
    connect(&hotplug, &HotplugPort::deviceInterfaceChanged, this, &MainWindow::onDeviceInterfaceChanged);
    for (const Guid& interfaceClass : kNotifiedClasses) {
        if (!hotplug.registerInterfaceClass(interfaceClass)) {
            qWarning() << "register device event failt!";
            break;
        }
    }
}

void MainWindow::onDeviceInterfaceChanged(bool arrived, const Guid& interfaceClass, const QString& path)
{
    if (const auto event = DeviceChangeRules::cameraEventFor(arrived, interfaceClass, path))
        emit onCameraPlugged(event->plug, event->path);
}

void MainWindow::connectExtensionUnit()
{
    connect(m_uvc, &UVCExtensionUnit::reInitUvc, this, &MainWindow::slotReInitUvcEx);
}

QIcon MainWindow::themeListIcon() const
{
    return QIcon(m_styleIndex != 0 ? QStringLiteral(":/qss/dark/kv-icon-dark.png")
                                   : QStringLiteral(":/qss/light/kv-icon-normal.png"));
}

void MainWindow::refreshCameraList()
{
    QList<CameraEntry> entries;
    const int listed = m_dshow->ListCameras(entries);
    if (m_restartWatch->active()) {
        listWhileRestarting(listed > 0 ? entries : QList<CameraEntry>());
        return;
    }
    if (listed <= 0) {
        if (!m_upgrade->isUpgrading()) {
            m_camera.setAbsent(true);
            m_camera.setOpen(false);
            setControlsEnabled(false);
        }
        return;
    }

    fillCameraList(entries);
    showListItemSelected(ui->listWidgetCamera->item(0));
    if (QListWidgetItem* current = ui->listWidgetCamera->currentItem())
        current->setIcon(currentItemIcon());
    if (QListWidgetItem* first = ui->listWidgetCamera->item(0))
        openListedCamera(first);
}

void MainWindow::fillCameraList(const QList<CameraEntry>& entries)
{
    QList<CameraEntry> listed;
    QMap<QString, int> sameText;  // display text -> how many listed bars show it
    for (const CameraEntry& entry : entries) {
        if (!CameraListRules::listsCamera(m_productFamily, entry.id, entry.name))
            continue;
        listed.append(entry);
        ++sameText[CameraListRules::displayName(entry.name)];
    }
    for (const CameraEntry& entry : listed) {
        qDebug().noquote() << "Camera name:" << entry.name;
        // Two bars of one model share the text: a second line tells them
        // apart by serial number, or by port where a bar has none. The tool
        // tip has the whole name, should the list cut it.
        QListWidgetItem* item =
            addListItem(entry.index, entry.id, entry.name, entry.name + QLatin1Char('\n') + entry.placeText());
        item->setData(kRolePort, entry.port);
        if (sameText.value(item->text()) > 1)
            item->setText(item->text() + QLatin1Char('\n') + shortPlaceText(entry));
    }
}

QString MainWindow::shortPlaceText(const CameraEntry& entry) const
{
    if (!entry.serial.isEmpty())
        return tr("Serial %1").arg(entry.serial);
    if (!entry.port.isEmpty())
        return tr("USB port %1").arg(entry.port);
    return entry.placeText();
}

QString MainWindow::usbPortOf(const QString& id) const
{
    const QListWidgetItem* item = listItemOf(id);
    return item ? item->data(kRolePort).toString() : QString();
}

QListWidgetItem* MainWindow::addListItem(int index, const QString& id, const QString& name, const QString& toolTip)
{
    auto* item = new QListWidgetItem;
    item->setSizeHint(kItemSize);
    item->setData(kRoleIndex, index);
    item->setData(kRoleName, QStringLiteral("%1").arg(name));
    item->setData(kRoleId, QStringLiteral("%1").arg(id));
    item->setText(CameraListRules::displayName(name));
    item->setToolTip(toolTip);
    item->setIcon(themeListIcon());
    ui->listWidgetCamera->addItem(item);
    return item;
}

QListWidgetItem* MainWindow::listItemOf(const QString& id) const
{
    for (int row = 0; row < ui->listWidgetCamera->count(); ++row) {
        QListWidgetItem* item = ui->listWidgetCamera->item(row);
        if (item->data(kRoleId).toString() == id)
            return item;
    }
    return nullptr;
}

QStringList MainWindow::listedIds() const
{
    QStringList ids;
    for (int row = 0; row < ui->listWidgetCamera->count(); ++row)
        ids << ui->listWidgetCamera->item(row)->data(kRoleId).toString();
    return ids;
}

void MainWindow::slotOnSingleClickedCameraItem(QListWidgetItem* item)
{
    // The upgrade worker has the extension unit until its report.
    if (m_upgrade->isUpgrading()) {
        qDebug() << "Camera list click ignored during the upgrade.";
        return;
    }
    // Choosing another bar ends the wait for the one that restarts.
    if (item && m_restartWatch->active() && item->data(kRoleId).toString() != m_restartWatch->id())
        endRestartWatch();
    openListedCamera(item);
}

void MainWindow::openListedCamera(QListWidgetItem* item)
{
    if (!item)
        return;
    const int index = item->data(kRoleIndex).toInt();
    const QString name = item->data(kRoleName).toString();
    const QString id = item->data(kRoleId).toString();
    if (index == -1 || name.isEmpty() || id.isEmpty())
        return;
    if (m_camera.isOpen(id, name))
        return;  // already the open camera

    m_camera.select(id, name);
    closeCamera();
    if (openCamera(id, name)) {
        m_camera.setAbsent(false);
        m_camera.setOpen(true);
        setControlsEnabled(true);
    }
}

bool MainWindow::openCamera(const QString& id, const QString& name)
{
    if (id.isEmpty() || name.isEmpty())
        return false;
    const Bar::Opened opened = m_bar->open({-1, id, name, {}, {}});
    const bool bound = opened.properties;
    m_camera.setIndex(opened.index);
    qDebug() << "dshow detect camera :" << bound;
    if (!opened.extensionUnit) {
        qDebug() << "UVC init failed!";
        return false;
    }
    emit onCameraState(bound ? ModelCatalogue::kStateConnected : ModelCatalogue::kStateDisconnected, name);
    const CameraRefresh refresh;
    queryAllSettings();
    reportTimeoutOf(refresh);
    followCameraChanges();
    return true;
}

bool MainWindow::closeCamera()
{
    qDebug() << "Close camera!";
    m_preview->cameraClosed();
    releaseCameraChannels();
    setControlsEnabled(false);
    return true;
}

void MainWindow::releaseCameraChannels()
{
    m_bar->close();
    m_camera.setOpen(false);
}

void MainWindow::slotOnCameraPlugged(bool plug, QString path)
{
    // The bar leaves and comes back during an upgrade; opening or closing it
    // now would take the extension unit from under the upgrade worker. A bar
    // unplugged while its audio module is upgraded ends the run at once; the
    // window then shows it gone.
    if (!plug && m_upgrade->isUpgrading() && m_camera.leftWith(path))
        m_upgrade->barRemoved();
    if (m_upgrade->deferPlugEvent(plug, path))
        return;
    // A bar that restarts after its upgrade stays the selected one.
    if (!plug && m_camera.leftWith(path) && !m_restartWatch->active()) {
        emit onCameraState(ModelCatalogue::kStateDisconnected, m_camera.name());
        closeCamera();
        qDebug() << "plug out reset param";
        m_camera.forget();
    }
    clearCameraList();
    refreshCameraList();
}

void MainWindow::clearCameraList()
{
    const QScopedValueRollback<bool> quiet(m_listChanging, true);
    const int rows = ui->listWidgetCamera->count();
    for (int i = 0; i < rows; ++i)
        delete ui->listWidgetCamera->takeItem(0);
}

void MainWindow::showListItemSelected(QListWidgetItem* item)
{
    const QScopedValueRollback<bool> quiet(m_listChanging, true);
    ui->listWidgetCamera->setCurrentItem(item);
}

void MainWindow::followListSelection(QListWidgetItem* current)
{
    if (m_listChanging || !current)
        return;
    if (m_upgrade->isUpgrading()) {
        // The bar being upgraded stays the selected one, as a click is refused;
        // once the list has finished with the key or the press.
        qDebug() << "Camera list selection kept during the upgrade.";
        QTimer::singleShot(0, this, [this] {
            if (QListWidgetItem* upgraded = listItemOf(m_camera.id()))
                showListItemSelected(upgraded);
        });
        return;
    }
    slotOnSingleClickedCameraItem(current);
}

void MainWindow::slotOnCameraState(int state, QString name)
{
    ui->labelIcon->setStyleSheet(
        QStringLiteral("QLabel{background-image:url(:/qss/light/kv-05-pic.png);center no-repeat;}"));
    ui->labelIcon->show();
    ui->labelDevice->setText(QStringLiteral("%1").arg(CameraListRules::displayName(name)));
    ui->labelDevice->setToolTip(name);  // the whole name, should the label cut it
    ui->labelState->setText(QStringLiteral("%1").arg(ModelCatalogue::connectionStateText(state, g_languageCN)));
    ui->labelState->setStyleSheet(state == ModelCatalogue::kStateConnected    ? QStringLiteral("color: #57b994;")
                                  : state == ModelCatalogue::kStateRestarting ? QStringLiteral("color: #9b9b9b;")
                                                                              : QStringLiteral("color: #f2813b;"));
    if (state != ModelCatalogue::kStateDisconnected)
        return;
    ui->labelDevModel->setText(QString());
    ui->labelDevModel->setToolTip(QString());
    ui->labelDevVer->setText(QString());
    ui->label_xmosVer->setText(QString());
    ui->labelDevice->setText(QString());
    ui->labelDevice->setToolTip(QString());
    ui->labelIcon->hide();
    ui->btnAudioVersionPrompt->hide();
    closePrompt();
    m_camera.setAbsent(true);
    m_camera.setOpen(false);
}

void MainWindow::slotIconChangge(QListWidgetItem* current, QListWidgetItem* previous)
{
    if (previous)
        previous->setIcon(themeListIcon());
    if (current)
        current->setIcon(currentItemIcon());
}

void MainWindow::slotReInitUvcEx()
{
    qDebug() << "MainWindow::slotReInitUvcEx";
    if (m_upgrade->isUpgrading())
        return;
    m_uvc->Release();
    if (!m_uvc->InitVideoDevice(m_camera.id(), m_camera.name()))
        qDebug() << "UVC reinit failed!";
}
