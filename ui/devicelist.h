#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class Bar;
class CameraSelection;
class HotplugPort;
class Platform;
class QIcon;
class QLabel;
class QListWidget;
class QListWidgetItem;
class RestartWatch;
class UpgradeSession;
struct CameraEntry;
struct Guid;

// The window's device list: the bars listed (of the configured branding),
// hot-plug news, opening and closing the selected bar through the window's
// Bar, the connection state under the list, and the bar that restarts after
// its upgrade kept selected while it is away. The window forwards its device
// slots here and does, on the signals, what the other pages do about it.
class DeviceList : public QObject
{
    Q_OBJECT

public:
    struct Widgets
    {
        QListWidget* list;
        QLabel* icon;  // the bar's picture, its name and its connection state
        QLabel* device;
        QLabel* state;
        // The Support page's device information, emptied when the bar leaves.
        QLabel* model;
        QLabel* firmware;
        QLabel* audioVersion;
        QWidget* audioPrompt;
    };

    // `styleIndex`: the window's theme (0 light, otherwise dark), which the
    // rows' icons follow.
    DeviceList(const Widgets& widgets, Bar& bar, CameraSelection& camera, UpgradeSession& upgrade,
               RestartWatch& restart, Platform& platform, const int& styleIndex, QObject* parent = nullptr);

    // Registers for the hot-plug news, follows the list's rows and lists the
    // bars of this branding row, opening the first.
    void start(int productFamily);
    // The rows take the icons of the theme just applied.
    void showTheme();

    void refresh();
    // Empties the list, then lists again.
    void rebuild();
    void clickItem(QListWidgetItem* item);
    void cameraPlugged(bool plug, const QString& path);
    void showState(int state, const QString& name);
    void showIcons(QListWidgetItem* current, QListWidgetItem* previous);
    void reopenExtensionUnit();
    bool closeCamera();
    // Lets go of the camera's nodes.
    void releaseCamera();

    // The USB port of a listed camera; empty when unknown.
    QString usbPortOf(const QString& id) const;
    QStringList listedIds() const;

    // The bar of the selected camera leaves for its restart (with no id: a
    // recovered bar, the first one listed that is not listed now); it stays
    // selected, greyed, until it is back or the wait runs out.
    void waitForRestart(const QString& id, const QString& name);
    void endRestartWait();

signals:
    // A camera's video function came or went (its interface path).
    void plugged(bool plug, const QString& path);
    void cameraState(int state, const QString& name);
    // The bar is open: the pages read it.
    void opened();
    // The bar is about to close: the preview ends first.
    void closing();
    void controlsWanted(bool enable);

private:
    void onDeviceInterfaceChanged(bool arrived, const Guid& interfaceClass, const QString& path);
    void registerNotifications();
    void fill(const QList<CameraEntry>& entries);
    void clear();
    void open(QListWidgetItem* item);
    bool openCamera(const QString& id, const QString& name);
    QListWidgetItem* addItem(int index, const QString& id, const QString& name, const QString& toolTip);
    QListWidgetItem* itemOf(const QString& id) const;
    // One bar among others of its model: its serial number, else its USB port.
    QString shortPlaceText(const CameraEntry& entry) const;
    QIcon themeIcon() const;
    // Moves the current row without opening a bar.
    void select(QListWidgetItem* item);
    // The current row moved (the keyboard, a press): that bar is opened as a click opens it.
    void followSelection(QListWidgetItem* current);
    void listWhileRestarting(const QList<CameraEntry>& entries);
    void showRestarting();
    void markRestarting(bool restarting);

    Widgets m_widgets;
    Bar& m_bar;
    CameraSelection& m_camera;
    UpgradeSession& m_upgrade;
    RestartWatch& m_restart;
    HotplugPort& m_hotplug;  // the platform's hot-plug news
    const int& m_styleIndex;
    int m_productFamily = 255;
    bool m_changing = false;  // the list's rows change from here, not from the user
};
