#include "ui/devicelist.h"

#include <QDebug>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QScopedValueRollback>
#include <QStyle>
#include <QVariant>
#include <QTimer>

#include "app/language.h"
#include "app/modelcatalogue.h"
#include "device/bar.h"
#include "device/cameralistrules.h"
#include "device/devicechangerules.h"
#include "platform/hotplug.h"
#include "platform/knownguids.h"
#include "platform/platform.h"
#include "ui/cameraselection.h"
#include "ui/restartwatch.h"
#include "ui/upgradesession.h"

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

DeviceList::DeviceList(const Widgets& widgets, Bar& bar, CameraSelection& camera, UpgradeSession& upgrade,
                       RestartWatch& restart, Platform& platform, const int& styleIndex, QObject* parent)
    : QObject(parent)
    , m_widgets(widgets)
    , m_bar(bar)
    , m_camera(camera)
    , m_upgrade(upgrade)
    , m_restart(restart)
    , m_hotplug(platform.hotplug())
    , m_styleIndex(styleIndex)
{
}

void DeviceList::start(int productFamily)
{
    m_productFamily = productFamily;
    registerNotifications();
    QListWidget* list = m_widgets.list;
    connect(list, &QListWidget::itemClicked, this, &DeviceList::clickItem);
    connect(list, &QListWidget::currentItemChanged, this, &DeviceList::showIcons);
    // The keyboard moves the current row without a click: the row shown
    // selected is always the bar the window controls.
    connect(list, &QListWidget::currentItemChanged, this, &DeviceList::followSelection);
    refresh();
}

void DeviceList::registerNotifications()
{
    connect(&m_hotplug, &HotplugPort::deviceInterfaceChanged, this, &DeviceList::onDeviceInterfaceChanged);
    for (const Guid& interfaceClass : kNotifiedClasses) {
        if (!m_hotplug.registerInterfaceClass(interfaceClass)) {
            qWarning() << "register device event failt!";
            break;
        }
    }
}

void DeviceList::onDeviceInterfaceChanged(bool arrived, const Guid& interfaceClass, const QString& path)
{
    if (const auto event = DeviceChangeRules::cameraEventFor(arrived, interfaceClass, path))
        emit plugged(event->plug, event->path);
}

// The current row keeps the highlighted icon of the selection.
void DeviceList::showTheme()
{
    const QIcon rowIcon = themeIcon();
    QListWidget* list = m_widgets.list;
    for (int i = 0; i < list->count(); ++i) {
        qDebug() << "Item-i:" << i;
        if (i != list->currentRow())
            list->item(i)->setIcon(rowIcon);
    }
}

QIcon DeviceList::themeIcon() const
{
    return QIcon(m_styleIndex != 0 ? QStringLiteral(":/qss/dark/kv-icon-dark.png")
                                   : QStringLiteral(":/qss/light/kv-icon-normal.png"));
}

void DeviceList::refresh()
{
    QList<CameraEntry> entries;
    const int listed = m_bar.cameras().ListCameras(entries);
    if (m_restart.active()) {
        listWhileRestarting(listed > 0 ? entries : QList<CameraEntry>());
        return;
    }
    if (listed <= 0) {
        if (!m_upgrade.isUpgrading()) {
            m_camera.setAbsent(true);
            m_camera.setOpen(false);
            emit controlsWanted(false);
        }
        return;
    }

    fill(entries);
    select(m_widgets.list->item(0));
    if (QListWidgetItem* current = m_widgets.list->currentItem())
        current->setIcon(currentItemIcon());
    if (QListWidgetItem* first = m_widgets.list->item(0))
        open(first);
}

void DeviceList::rebuild()
{
    clear();
    refresh();
}

void DeviceList::fill(const QList<CameraEntry>& entries)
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
            addItem(entry.index, entry.id, entry.name, entry.name + QLatin1Char('\n') + entry.placeText());
        item->setData(kRolePort, entry.port);
        if (sameText.value(item->text()) > 1)
            item->setText(item->text() + QLatin1Char('\n') + shortPlaceText(entry));
    }
}

QString DeviceList::shortPlaceText(const CameraEntry& entry) const
{
    if (!entry.serial.isEmpty())
        return tr("Serial %1").arg(entry.serial);
    if (!entry.port.isEmpty())
        return tr("USB port %1").arg(entry.port);
    return entry.placeText();
}

QString DeviceList::usbPortOf(const QString& id) const
{
    const QListWidgetItem* item = itemOf(id);
    return item ? item->data(kRolePort).toString() : QString();
}

QListWidgetItem* DeviceList::addItem(int index, const QString& id, const QString& name, const QString& toolTip)
{
    auto* item = new QListWidgetItem;
    item->setSizeHint(kItemSize);
    item->setData(kRoleIndex, index);
    item->setData(kRoleName, QStringLiteral("%1").arg(name));
    item->setData(kRoleId, QStringLiteral("%1").arg(id));
    item->setText(CameraListRules::displayName(name));
    item->setToolTip(toolTip);
    item->setIcon(themeIcon());
    m_widgets.list->addItem(item);
    return item;
}

QListWidgetItem* DeviceList::itemOf(const QString& id) const
{
    for (int row = 0; row < m_widgets.list->count(); ++row) {
        QListWidgetItem* item = m_widgets.list->item(row);
        if (item->data(kRoleId).toString() == id)
            return item;
    }
    return nullptr;
}

QStringList DeviceList::listedIds() const
{
    QStringList ids;
    for (int row = 0; row < m_widgets.list->count(); ++row)
        ids << m_widgets.list->item(row)->data(kRoleId).toString();
    return ids;
}

void DeviceList::clickItem(QListWidgetItem* item)
{
    // The upgrade worker has the extension unit until its report.
    if (m_upgrade.isUpgrading()) {
        qDebug() << "Camera list click ignored during the upgrade.";
        return;
    }
    // Choosing another bar ends the wait for the one that restarts.
    if (item && m_restart.active() && item->data(kRoleId).toString() != m_restart.id())
        endRestartWait();
    open(item);
}

void DeviceList::open(QListWidgetItem* item)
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
        emit controlsWanted(true);
    }
}

bool DeviceList::openCamera(const QString& id, const QString& name)
{
    if (id.isEmpty() || name.isEmpty())
        return false;
    const Bar::Opened channels = m_bar.open({-1, id, name, {}, {}});
    const bool bound = channels.properties;
    m_camera.setIndex(channels.index);
    qDebug() << "dshow detect camera :" << bound;
    if (!channels.extensionUnit) {
        qDebug() << "UVC init failed!";
        return false;
    }
    emit cameraState(bound ? ModelCatalogue::kStateConnected : ModelCatalogue::kStateDisconnected, name);
    emit opened();
    return true;
}

bool DeviceList::closeCamera()
{
    qDebug() << "Close camera!";
    emit closing();
    releaseCamera();
    emit controlsWanted(false);
    return true;
}

void DeviceList::releaseCamera()
{
    m_bar.close();
    m_camera.setOpen(false);
}

void DeviceList::cameraPlugged(bool plug, const QString& path)
{
    // The bar leaves and comes back during an upgrade; opening or closing it
    // now would take the extension unit from under the upgrade worker. A bar
    // unplugged while its audio module is upgraded ends the run at once; the
    // window then shows it gone.
    if (!plug && m_upgrade.isUpgrading() && m_camera.leftWith(path))
        m_upgrade.barRemoved();
    if (m_upgrade.deferPlugEvent(plug, path))
        return;
    // A bar that restarts after its upgrade stays the selected one.
    if (!plug && m_camera.leftWith(path) && !m_restart.active()) {
        emit cameraState(ModelCatalogue::kStateDisconnected, m_camera.name());
        closeCamera();
        qDebug() << "plug out reset param";
        m_camera.forget();
    }
    rebuild();
}

void DeviceList::clear()
{
    const QScopedValueRollback<bool> quiet(m_changing, true);
    const int rows = m_widgets.list->count();
    for (int i = 0; i < rows; ++i)
        delete m_widgets.list->takeItem(0);
}

void DeviceList::select(QListWidgetItem* item)
{
    const QScopedValueRollback<bool> quiet(m_changing, true);
    m_widgets.list->setCurrentItem(item);
}

void DeviceList::followSelection(QListWidgetItem* current)
{
    if (m_changing || !current)
        return;
    if (m_upgrade.isUpgrading()) {
        // The bar being upgraded stays the selected one, as a click is refused;
        // once the list has finished with the key or the press.
        qDebug() << "Camera list selection kept during the upgrade.";
        QTimer::singleShot(0, this, [this] {
            if (QListWidgetItem* upgraded = itemOf(m_camera.id()))
                select(upgraded);
        });
        return;
    }
    clickItem(current);
}

void DeviceList::showState(int state, const QString& name)
{
    m_widgets.icon->setStyleSheet(
        QStringLiteral("QLabel{background-image:url(:/qss/light/kv-05-pic.png);center no-repeat;}"));
    m_widgets.icon->show();
    m_widgets.device->setText(QStringLiteral("%1").arg(CameraListRules::displayName(name)));
    m_widgets.device->setToolTip(name);  // the whole name, should the label cut it
    m_widgets.state->setText(QStringLiteral("%1").arg(ModelCatalogue::connectionStateText(state, g_languageCN)));
    m_widgets.state->setStyleSheet(state == ModelCatalogue::kStateConnected    ? QStringLiteral("color: #57b994;")
                                   : state == ModelCatalogue::kStateRestarting ? QStringLiteral("color: #9b9b9b;")
                                                                               : QStringLiteral("color: #f2813b;"));
    if (state != ModelCatalogue::kStateDisconnected)
        return;
    m_widgets.model->setText(QString());
    m_widgets.model->setToolTip(QString());
    m_widgets.firmware->setText(QString());
    m_widgets.audioVersion->setText(QString());
    m_widgets.device->setText(QString());
    m_widgets.device->setToolTip(QString());
    m_widgets.icon->hide();
    m_widgets.audioPrompt->hide();
    m_camera.setAbsent(true);
    m_camera.setOpen(false);
}

void DeviceList::showIcons(QListWidgetItem* current, QListWidgetItem* previous)
{
    if (previous)
        previous->setIcon(themeIcon());
    if (current)
        current->setIcon(currentItemIcon());
}

void DeviceList::reopenExtensionUnit()
{
    if (m_upgrade.isUpgrading())
        return;
    m_bar.uvc().Release();
    if (!m_bar.uvc().InitVideoDevice(m_camera.id(), m_camera.name()))
        qDebug() << "UVC reinit failed!";
}

// --- the bar that restarts after its upgrade ---

void DeviceList::waitForRestart(const QString& id, const QString& name)
{
    if (id.isEmpty()) {
        m_restart.start(QString(), name, name, listedIds());
    } else {
        const QListWidgetItem* item = itemOf(id);
        m_restart.start(id, name, item ? item->toolTip() : name);
    }
    showRestarting();
}

void DeviceList::showRestarting()
{
    QListWidgetItem* item = itemOf(m_restart.id());
    if (!item)  // away from the bus: it keeps its place in the list
        item = addItem(-1, m_restart.id(), m_restart.name(), m_restart.toolTip());
    select(item);
    markRestarting(true);
    emit cameraState(ModelCatalogue::kStateRestarting, m_restart.name());
}

// The list as the devices stand, with the restarting bar selected; the bar
// back among them is opened again.
void DeviceList::listWhileRestarting(const QList<CameraEntry>& entries)
{
    fill(entries);
    QListWidgetItem* back = nullptr;
    for (const QString& id : listedIds())
        if (!back && m_restart.isBack(id))
            back = itemOf(id);
    if (!back) {
        showRestarting();
        return;
    }
    qInfo().noquote() << "The upgraded bar is back:" << m_restart.name();
    endRestartWait();
    select(back);
    open(back);
}

void DeviceList::endRestartWait()
{
    m_restart.stop();
    markRestarting(false);
}

// The style sheets grey the selected entry of a list marked restarting.
void DeviceList::markRestarting(bool restarting)
{
    QListWidget* list = m_widgets.list;
    if (list->property("restarting").toBool() == restarting)
        return;
    list->setProperty("restarting", restarting);
    list->style()->unpolish(list);
    list->style()->polish(list);
}
