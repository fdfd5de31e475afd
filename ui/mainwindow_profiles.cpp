// The window and the world outside it: a bar's default profile restored when
// it appears, and the pages following changes that other programs make to
// the open camera, without sending anything back.
#include "ui/mainwindow.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>

#include <utility>

#include "device/camerarefresh.h"
#include "device/bar.h"
#include "device/dshowcamerawrapper.h"
#include "platform/platform.h"
#include "platform/propertychanges.h"
#include "profile/profilekeeper.h"
#include "profile/profilestore.h"
#include "ui/videopage.h"

void MainWindow::startProfileKeeper()
{
    m_profileKeeper = new ProfileKeeper(ProfileKeeper::Role::Window, m_productFamily, ProfileStore::defaultFolder(),
                                       m_platform, this);
    connect(m_profileKeeper, &ProfileKeeper::profileApplied, this, &MainWindow::slotOnProfileApplied);
    if (!m_profileKeeper->start())
        qWarning() << "profile: the bars' profiles are not restored (no hot-plug news)";
}

// The keeper applied through a handle of its own: the pages read the bar again.
void MainWindow::slotOnProfileApplied(const QString& deviceId)
{
    if (!m_camera.isOpen() || m_upgrade->isUpgrading() || deviceId.compare(m_camera.id(), Qt::CaseInsensitive) != 0)
        return;
    qInfo() << "profile: the pages show the applied values";
    const CameraRefresh refresh;
    {
        const CameraSelection::Quiet quiet(m_camera);  // the selectors' handlers send nothing while they are set
        queryAllSettings();
    }
    reportTimeoutOf(refresh);
}

void MainWindow::followCameraChanges()
{
    m_bar->followChanges();
}

// Moves the control to the value without its handler: nothing goes back to
// the bar, which has the value already. The colour rows follow their
// settings on their own (SliderBinding).
void MainWindow::slotOnSettingChanged(const BarSetting& setting, int value)
{
    if (!m_camera.isOpen() || setting.kind != BarSetting::Kind::CameraControl)
        return;
    const PropertyChange change{setting.group(), setting.propertyId(), value};
    int* current = m_dshow->properties().current(change.group, change.id);
    if (!current)
        return;
    *current = change.value;
    qDebug() << "changed elsewhere: property" << change.id << "of group" << int(change.group) << "now" << change.value;
    m_videoPage->position().showPosition(change.id, change.value);
}

// The extension unit reports nothing by itself: its values are read again
// whenever the user comes back to the window from another program (not
// from the window's own message boxes, which a bar that hangs would
// otherwise bring back one after the other).
void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (!isActiveWindow()) {
        m_rereadOnActivation = QApplication::activeWindow() == nullptr;
        return;
    }
    if (!std::exchange(m_rereadOnActivation, false) || !m_camera.isOpen() || m_upgrade->isUpgrading())
        return;
    const CameraRefresh refresh;
    m_videoPage->rereadVendorSettings();
    reportTimeoutOf(refresh);
}
