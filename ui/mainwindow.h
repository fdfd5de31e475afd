#pragma once

#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

#include <QVector>

#include <memory>

#include "platform/standardproperty.h"
#include "ui/cameraselection.h"
#include "ui/upgradesession.h"
#include "upgrade/packagecheckthread.h"

class Bar;
class ColourPage;
class DeviceList;
class CameraRefresh;
class Platform;
class PreviewPane;
class DShowCameraWrapper;
class FormPrompt;
class QLabel;
class QListWidgetItem;
class RestartWatch;
class SupportLinks;
class TipScheduler;
class UVCExtensionUnit;
class VideoPage;
class WindowDrag;
class ProfileKeeper;
struct BarSetting;
class QToolButton;
namespace Ui {
class MainWindow;
}

// The program's single window. Its implementation is split by page:
//   mainwindow.cpp           construction order and close
//   mainwindow_settings.cpp  settings file, display-mode sizing, placement, restart
//   mainwindow_devices.cpp   device list, hot-plug, opening and closing a camera
//   mainwindow_controls.cpp  Video page's slots, the tip and enabling of the Controls pages
//   mainwindow_colour.cpp    Color Adjustment page
//   mainwindow_preview.cpp   live preview
//   mainwindow_support.cpp   Support page and device information
//   mainwindow_frame.cpp     title bar, frameless frame, theme and language
//   mainwindow_upgrade.cpp   firmware upgrade flow
//   mainwindow_keyboard.cpp  the window from the keyboard
//   mainwindow_restart.cpp   the bar that restarts after its upgrade
// The state of page-sized parts lives in classes of their own, which the
// window owns and forwards its slots to: DeviceList (the list, hot-plug,
// opening and closing the bar; the selected camera is the CameraSelection
// it shares with the pages), VideoPage (the Video page's controls, bound to
// the settings table, and its direction pad), ColourPage (the colour rows,
// each a SliderBinding to the settings table), PreviewPane (the preview's
// worker, area and labels), UpgradeSession (the upgrade's package check,
// workers, locks and progress), SupportLinks (the Support page's links) and
// WindowDrag (the mouse moving the frameless window).
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // `platform`: the system's ports (or the simulated ones), for the
    // window's life. `upgrades`: where the firmware upgrades unpack their
    // packages.
    MainWindow(QWidget* parent, Platform& platform, const UpgradeSetup& upgrades = UpgradeSetup::forProgram());
    ~MainWindow() override;

signals:
    void onCameraPlugged(bool plug, QString path);
    void onCameraState(int state, QString name);

public slots:
    void slotRemeberYuntaiValue();
    void slotScreenCountChanged(int count);
    void slotIconChangge(QListWidgetItem* current, QListWidgetItem* previous);
    void slotRestartApp();
    void slotReInitUvcEx();
    void slotOnCameraPlugged(bool plug, QString path);
    void slotOnCameraState(int state, QString name);
    void buttonClickedNavTop();
    void buttonColorControl();
    void changeStyle(QString qssFile);
    void on_btnModeLight_clicked();
    void on_btnLanguage_clicked();
    void slotOnReader(QPixmap qpixmap);
    void slotOnUpdateYuntaiValue();
    void on_btnCameraUp_clicked();
    void on_btnCameraDown_clicked();
    void on_btnCameraLeft_clicked();
    void on_btnCameraRight_clicked();
    void slotOnSetZoomValue(int value);
    void slotupdateValue();
    void slotTipsTimeout();
    void slotShowTips();
    void slotUpdateSliderValue(bool isQuery = true);
    void slotOnSetsliderSpeakerVolumeValue(int value);
    void slotOnSingleClickedCameraItem(QListWidgetItem* item);
    void on_btnRestoreDefaults_clicked();
    void on_btnDevInfoExtend_clicked();
    void on_btnDevUpdateExtend_clicked();
    void on_btnDevSupportExtend_clicked();
    void on_btnUpgrade_clicked();
    void slotOnUpgradeReport(bool success, int progress, QString message);
    void slotOnPackageChecked(PackageCheck check);
    void slotOnUpgradeStep(QString step);
    void slotOnUpgradeProgress(qint64 sent, qint64 total);
    void on_comboBoxAntiFlicker_currentIndexChanged(int index);
    void slotOnDeviceAbnormal(int state);
    void on_btnMirror_clicked();
    void on_comboBoxTrackMode_currentIndexChanged(int index);
    void on_comboBoxTrackEffect_currentIndexChanged(int index);
    void on_comboBoxTrackSpeend_currentIndexChanged(int index);
    void slotOnSetBrightnessValue(int value);
    void slotOnSetHueValue(int value);
    void slotOnSetContractValue(int value);
    void slotOnSetSaturationValue(int value);
    void slotOnSetSharpnessValue(int value);
    void on_btnDefaultColor_clicked();
    void on_btnHDR_clicked();
    void on_btnPreset1Set_clicked();
    void on_btnPreset1Load_clicked();
    void on_btnPreset2Set_clicked();
    void on_btnPreset2Load_clicked();
    void on_btnAudioVersionPrompt_clicked();
    void slotStartPreview();
    void stopCameraPreView();
    void on_checkBoxBrigtness_stateChanged(int state);
    void on_checkBoxContract_stateChanged(int state);
    void on_btnHD_clicked();
    void on_checkBoxHue_stateChanged(int state);
    void on_checkBoxSaturation_stateChanged(int state);
    void on_checkBoxSharpness_stateChanged(int state);
    void slotOnProfileApplied(const QString& deviceId);
    void slotOnSettingChanged(const BarSetting& setting, int value);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // --- construction order and widget initialisation (mainwindow.cpp) ---
    void initWidgets();
    void applyDefaultMargins();
    void initPageSwitches();
    void initDialogOverlay();
    void watchScreenCount();
    void showAppVersion();
    void wireDeviceList();
    void startAbnormalWatcher();
    void connectExtensionUnit();
    void reloadSlidersIfCameraOpen();
    Platform& m_platform;  // the bars, their hot-plug news, the speaker and the boot loaders
    Ui::MainWindow* ui;
    QList<QToolButton*> m_navButtons;      // index = page of stackedWidgetMain
    QList<QToolButton*> m_controlButtons;  // index = page of stackedWidgetControl

    // --- keyboard (mainwindow_keyboard.cpp) ---
    void initKeyboard();
    bool filterKeyEvent(QObject* watched, QEvent* event);

    // --- dialogs and the information bubble (mainwindow.cpp) ---
    // Runs the message box with OK alone, centred over the window.
    int showMessage(const QString& text, bool autoClose);
    // Shows the timeout message once when a request of this refresh timed out.
    void reportTimeoutOf(const CameraRefresh& refresh);
    void closePrompt();
    FormPrompt* m_prompt = nullptr;  // the open information bubble

    // --- settings, display mode, placement (mainwindow_settings.cpp) ---
    void loadSettings();
    void saveSettings();
    void applyDisplayMode();
    void placeOnScreen();
    int m_productFamily = 255;       // branding row, from the settings file
    QRect m_lastFrame;               // frame geometry at the last close (logged only)

    // --- device list and hot-plug (mainwindow_devices.cpp) ---
    void createCameraChannels();
    void createDeviceList();
    void showOpenedCamera();
    DeviceList* m_devices = nullptr;  // the list, hot-plug, opening and closing the bar
    Bar* m_bar = nullptr;  // the open bar (or none), the window's only way to a camera
    DShowCameraWrapper* m_dshow = nullptr;  // m_bar's DirectShow channel: list, bind, video properties
    UVCExtensionUnit* m_uvc = nullptr;      // m_bar's extension-unit channel: the vendor commands
    ProfileKeeper* m_profileKeeper = nullptr;  // restores a bar's default profile when it appears
    bool m_rereadOnActivation = false;  // the window lost the focus to another program
    CameraSelection m_camera;  // the selected camera, its model, open or not

    // --- Video page (mainwindow_controls.cpp): VideoPage, its slots forwarded ---
    void createVideoPage();
    QString tipText() const;
    void queryAllSettings();
    void setControlsEnabled(bool enable);  // both Controls pages, the upgrade button
    // The tip of both Controls pages, for a value the camera may not have taken.
    void requestTip(bool valueDiffers);
    VideoPage* m_videoPage = nullptr;
    TipScheduler* m_tips = nullptr;
    // --- profiles and changes made elsewhere (mainwindow_profiles.cpp) ---
    void startProfileKeeper();
    void followCameraChanges();

    // --- Color Adjustment page (mainwindow_colour.cpp) ---
    void createColourPage();
    void initSliders();
    void reloadSliders();
    void applyColourAuto(StandardProperty property);
    ColourPage* m_colour = nullptr;  // the colour rows bound to the bar, and "Default Settings"

    // --- live preview (mainwindow_preview.cpp) ---
    void filterPreviewEvent(QObject* watched, QEvent* event);
    void startPreviewSoon();
    void stopFromStopIcon();
    void showCameraBusy(const QString& holders, bool sharable);
    PreviewPane* m_preview = nullptr;  // the worker, the area and its labels, running or not

    // --- Support page (mainwindow_support.cpp) ---
    void filterSupportEvent(QObject* watched, QEvent* event);
    void toggleSection(bool& expanded, QWidget* section);
    SupportLinks* m_links = nullptr;  // the three links to the maker's pages
    // The outcome of the last upgrade (the text of its message), kept on the page.
    void showLastUpgrade(bool success, const QString& outcome);
    bool m_devInfoExpanded = true;
    bool m_devUpdateExpanded = true;
    bool m_devSupportExpanded = true;

    // --- the bar restarting after its upgrade (mainwindow_restart.cpp) ---
    void beginRestartWatch();
    void beginRecoveryRestartWatch();
    void restartGaveUp();
    RestartWatch* m_restartWatch = nullptr;

    // --- title bar, frame, theme, language (mainwindow_frame.cpp) ---
    void maximiseFromTitleBar();  // as if the title bar's maximise button was clicked
    void applyTheme(int dark);
    void refreshDirectionPadForTheme();  // the pad takes the new theme's arrows
    void attachResizeBorders();
    QString m_qssFile;  // path and text of the last sheet loaded
    QString m_qss;
    std::unique_ptr<WindowDrag> m_drag;  // the mouse moving the window

    // --- firmware upgrade (mainwindow_upgrade.cpp) ---
    // The package is checked on a thread of its own, with the busy cursor.
    void startPackageCheck(const QString& package, int model, UpgradeSession::CheckFor purpose);
    void endPackageCheck();
    // Cancels a running check and waits for its thread (a tenth of a second).
    void stopPackageCheck();
    void confirmAndStartUpgrade();
    void startUpgrade();
    // Hot-plug events that came during an upgrade, replayed after its report.
    void replayDeferredPlugEvents();
    // The watcher, the running upgrade, its package check, its progress and the recovery offer.
    UpgradeSession* m_upgrade = nullptr;

    // --- members ---
    int m_styleIndex = 0;  // the theme: 0 light, otherwise dark (the device list's icons read it)
};
