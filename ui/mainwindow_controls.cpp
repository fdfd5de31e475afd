#include "ui/mainwindow.h"

#include <QComboBox>
#include <QDebug>
#include <QTimer>

#include "app/constants.h"
#include "app/language.h"
#include "device/camerapropertycache.h"
#include "device/bar.h"
#include "device/barsettings.h"
#include "device/camerarefresh.h"
#include "device/controloptions.h"
#include "device/dshowcamerawrapper.h"
#include "device/speakervolume.h"
#include "device/uvcextensionunit.h"
#include "device/videopagerules.h"
#include "platform/platform.h"
#include "ui/colourpage.h"
#include "ui/optionselector.h"
#include "ui/previewpane.h"
#include "ui/tipscheduler.h"
#include "ui_mainwindow.h"

using VideoPageRules::kZoom;

namespace {
constexpr int kRememberPositionDelayMs = 100;

// The row of the settings table a control of the page is bound to.
const BarSetting& barSetting(const char* name)
{
    return *BarSettings::find(QLatin1String(name));
}

// The page's selectors and their settings; each shows the setting's choices.
struct Selector {
    QComboBox* box;
    const char* setting;
};
}  // namespace

QString MainWindow::timeoutText() const
{
    return tr("The operation has timed out, please try again.");
}

QString MainWindow::tipText() const
{
    return tr("Any change in the setting takes effect only if the camera is working.");
}

// Once the loop runs: a refresh may be part of building the window.
void MainWindow::reportTimeoutOf(const CameraRefresh& refresh)
{
    if (refresh.timedOut())
        QTimer::singleShot(0, this, [this] { showMessage(timeoutText(), false); });
}

void MainWindow::reportIfFailed(bool sent)
{
    if (!sent)
        showMessage(timeoutText(), false);
}

// A setting goes to the camera, a failed send tells the user, and the value
// the camera reports back is logged beside the one sent.
void MainWindow::sendSetting(const char* name, int value)
{
    reportIfFailed(m_bar->apply(barSetting(name), value).sent);
}

// The device value of the selector's row; false outside the setting's choices.
bool MainWindow::chosenValue(const char* name, int index, int* value) const
{
    return ControlOptions::valueAt(barSetting(name).choices, index, value);
}

// Construction step 4: the selectors in the interface language, each item
// carrying its device value; the rows as for Auto Framing with Smooth.
void MainWindow::fillControlCombos()
{
    // The page's first construction step also sets up its tip timing.
    m_tips = new TipScheduler(this);
    connect(m_tips, &TipScheduler::showTip, this, &MainWindow::slotShowTips);
    connect(m_tips, &TipScheduler::quietPeriodOver, this, &MainWindow::slotTipsTimeout);

    for (const Selector& selector : {Selector{ui->comboBoxAntiFlicker, "anti-flicker"},
                                     Selector{ui->comboBoxTrackMode, "tracking-mode"},
                                     Selector{ui->comboBoxTrackEffect, "tracking-effect"},
                                     Selector{ui->comboBoxTrackSpeend, "tracking-speed"}})
        ControlOptions::fillSelector(selector.box, barSetting(selector.setting).labels(g_languageCN));
    ui->comboBoxTrackMode->setCurrentIndex(0);
    showTrackingRows(1);
}

void MainWindow::setSpeedRowVisible(bool visible)
{
    ui->label_17->setVisible(visible);
    ui->comboBoxTrackSpeend->setVisible(visible);
    ui->widgetSpeed->setVisible(visible);
    qDebug() << (visible ? "----speed show ----" : "----speed hide ----");
}

void MainWindow::showTrackingRows(int mode)
{
    const VideoPageRules::TrackingRows rows = VideoPageRules::trackingRowsFor(mode);
    ui->widgetTrackOff->setVisible(rows.zoomArea);
    ui->label_16->setVisible(rows.effectRow);
    ui->comboBoxTrackEffect->setVisible(rows.effectRow);
    ui->widgetEffect->setVisible(rows.effectRow);
    setSpeedRowVisible(rows.speedRow);
}

void MainWindow::selectValue(QComboBox* selector, const char* name, int value)
{
    selector->setCurrentIndex(ControlOptions::indexOfValue(barSetting(name).choices, value));
}

// Tracking Off hands the position back to the user: the cached pan, tilt and
// zoom are sent again once the camera has left its tracking.
void MainWindow::rememberPositionSoon()
{
    qDebug() << "sliderZoom:" << ui->sliderZoom->value();
    QTimer::singleShot(kRememberPositionDelayMs, this, &MainWindow::slotRemeberYuntaiValue);
}

bool MainWindow::queryTrackingEffect()
{
    int effect = 0;
    if (!m_bar->read(barSetting("tracking-effect"), &effect))
        return false;
    qDebug() << "tracking effect state: " << effect;
    m_trackEffectState = effect;
    selectValue(ui->comboBoxTrackEffect, "tracking-effect", effect);
    return true;
}

void MainWindow::queryTrackingSpeed()
{
    int speed = 0;
    if (!m_uvc->QueryTrackingSpeed(speed))
        return;
    qDebug() << "tracking speend state: " << speed;
    selectValue(ui->comboBoxTrackSpeend, "tracking-speed", speed);
}

void MainWindow::on_comboBoxTrackMode_currentIndexChanged(int index)
{
    int mode = 0;
    if (!m_camera.isOpen() || !chosenValue("tracking-mode", index, &mode))
        return;
    showTrackingRows(mode);
    reportIfFailed(m_uvc->SetTrackingMode(mode));
    if (mode == 0)
        rememberPositionSoon();
    if (mode == 1) {
        queryTrackingEffect();
        if (VideoPageRules::speedRowFor(m_trackEffectState))
            queryTrackingSpeed();
        else
            setSpeedRowVisible(false);
    }
    int read = 0;
    if (m_uvc->QueryTrackingMode(read))
        qDebug() << "Set tracking mode:" << mode << ", query value:" << read;
}

void MainWindow::on_comboBoxTrackEffect_currentIndexChanged(int index)
{
    int effect = 0;
    if (!m_camera.isOpen() || !chosenValue("tracking-effect", index, &effect))
        return;
    int mode = 0;
    if (m_uvc->QueryTrackingMode(mode) && mode == 1) {
        reportIfFailed(m_uvc->SetTrackingEffect(effect));
        unsigned read = 0;
        if (m_uvc->QueryTrackingEffect(read))
            qDebug() << "Set tracking effect:" << effect << ", query value:" << read;
    }
    setSpeedRowVisible(VideoPageRules::speedRowFor(effect));
}

void MainWindow::on_comboBoxTrackSpeend_currentIndexChanged(int index)
{
    int speed = 0;
    if (!m_camera.isOpen() || !chosenValue("tracking-speed", index, &speed))
        return;
    int mode = 0;
    if (!m_uvc->QueryTrackingMode(mode) || mode != 1)
        return;
    sendSetting("tracking-speed", speed);
}

void MainWindow::on_comboBoxAntiFlicker_currentIndexChanged(int index)
{
    int frequency = 0;
    if (!m_camera.isOpen() || !chosenValue("anti-flicker", index, &frequency))
        return;
    sendSetting("anti-flicker", frequency);
}

void MainWindow::on_btnHDR_clicked()
{
    if (!m_camera.isOpen())
        return;
    m_hdrState = !m_hdrState;
    sendSetting("hdr", m_hdrState);
}

void MainWindow::on_btnMirror_clicked()
{
    if (!m_camera.isOpen())
        return;
    m_mirrorState = !m_mirrorState;
    sendSetting("mirror", m_mirrorState);
}

// The camera restarts to apply HD mode, so the note comes whatever the send did.
void MainWindow::on_btnHD_clicked()
{
    if (!m_camera.isOpen())
        return;
    m_hdState = !m_hdState;
    reportIfFailed(m_uvc->SetHdMode(m_hdState));
    showMessage(tr("Turn on for better image quality and turn off for better compatibility.To complete this "
                   "process, your device may take a few seconds to restart."),
                true);
}

void MainWindow::savePreset(int preset)
{
    if (!m_camera.isOpen())
        return;
    reportIfFailed(m_uvc->SavePreset(preset));
    qDebug().noquote() << QStringLiteral("Set preset%1.").arg(preset);
}

void MainWindow::loadPreset(int preset)
{
    if (!m_camera.isOpen())
        return;
    const bool loaded = m_uvc->LoadPreset(preset);
    reportIfFailed(loaded);
    if (loaded) {
        m_positionRefreshPending = true;
        refreshPosition();
        updateTiltArrows(g_tilt);
        updatePanArrows(g_pan);
    }
    qDebug().noquote() << QStringLiteral("Load preset%1.").arg(preset);
}

void MainWindow::on_btnPreset1Set_clicked() { savePreset(1); }
void MainWindow::on_btnPreset1Load_clicked() { loadPreset(1); }
void MainWindow::on_btnPreset2Set_clicked() { savePreset(2); }
void MainWindow::on_btnPreset2Load_clicked() { loadPreset(2); }

void MainWindow::slotOnSetZoomValue(int value)
{
    g_zoom = value;
    if (m_dshow->SetCameraControl(kZoom, value))
        qDebug() << "set g_zoom finished!!!";
    ui->labelZoomValue->setText(VideoPageRules::zoomText(value));
    setArrowsEnabled(true, value);
    m_positionRefreshPending = true;
    m_dshow->GetCameraControl(kZoom);
    requestTip(g_zoom != value);
}

void MainWindow::requestTip(bool valueDiffers)
{
    m_tips->request({valueDiffers, m_camera.isOpen(), m_preview->isRunning(), m_colour->restoringDefaults()});
}

void MainWindow::slotShowTips()
{
    showMessage(tipText(), true);
    slotUpdateSliderValue(false);
}

void MainWindow::slotTipsTimeout()
{
    m_tips->clearPending();
}

void MainWindow::setControlsEnabled(bool enable)
{
    m_preview->settleIcons();
    qDebug() << "set controls enable." << enable;
    setArrowsEnabled(enable, g_zoom);

    ui->sliderZoom->setEnabled(enable);
    m_colour->setEnabled(enable);
    if (!enable) {
        g_zoom = VideoPageRules::kZoomUnity;
        ui->sliderZoom->setValue(VideoPageRules::kZoomUnity);
        ui->sliderZoom->setMinimum(VideoPageRules::kZoomUnity);
        if (!m_camera.isOpen())
            m_colour->showEmpty(true);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{
             ui->btnDefaultColor, ui->comboBoxAntiFlicker, ui->btnHDR, ui->btnRestoreDefaults, ui->btnMirror,
             ui->btnHD, ui->comboBoxTrackEffect, ui->comboBoxTrackMode, ui->comboBoxTrackSpeend, ui->btnPreset1Set,
             ui->btnPreset2Set, ui->btnPreset2Load, ui->btnPreset1Load, ui->btnUpgrade})
        control->setEnabled(enable);
    // Only the contrast and hue automatic modes are offered.
    ui->checkBoxSaturation->setEnabled(false);
    ui->checkBoxBrigtness->setEnabled(false);
    ui->checkBoxSharpness->setEnabled(false);
}

// After each successful open, before the camera counts as open, so that the
// selector handlers run by it send nothing. A step that fails is skipped.
void MainWindow::queryAllSettings()
{
    ui->labelDevModel->setText(m_camera.name());
    ui->labelDevModel->setToolTip(m_camera.name());  // whole, should the page cut it
    QString version;
    if (m_uvc->QueryFirmwareVersion(version)) {
        m_firmwareVersion = version;
        ui->labelDevVer->setText(QStringLiteral("V%1").arg(version));
    }
    if (m_uvc->QueryAudioVersion(version)) {
        m_audioVersion = version;
        ui->label_xmosVer->setText(QStringLiteral("V%1").arg(version));
        ui->btnAudioVersionPrompt->show();
    }
    showVendorSwitches();

    initSliders();
    g_zoom = qBound(VideoPageRules::kZoomUnity, g_zoom, VideoPageRules::kZoomMaximum);
    qDebug() << "param:" << "pan:" << g_pan << "tilt:" << g_tilt << "zoom:" << g_zoom;

    SpeakerVolume(Constants::kAudioEndpointName, &installedPlatform()->audioOutputs()).getVolume();

    unsigned short maxZoom = 0;
    if (m_uvc->QueryMaxZoom(maxZoom)) {
        qDebug() << "query max zoom:" << maxZoom;
        // A garbled reply must not stretch the slider beyond what any bar can do.
        if (maxZoom >= VideoPageRules::kZoomUnity && maxZoom <= VideoPageRules::kZoomMaximum) {
            ui->sliderZoom->setMaximum(maxZoom);
            ui->sliderZoom->setValue(g_zoom);
        } else {
            qWarning() << "query max zoom: reply out of range, the zoom slider keeps its maximum";
        }
    }
    showVendorModes(true);
}

// The extension unit's settings again (the window is activated), with the
// camera counted as closed meanwhile so that no handler sends them back.
void MainWindow::showVendorSettings()
{
    const CameraSelection::Quiet quiet(m_camera);
    showVendorSwitches();
    showVendorModes(false);
}

void MainWindow::showVendorSwitches()
{
    int value = 0;
    if (m_uvc->QueryHdr(value)) {
        m_hdrState = value;
        ui->btnHDR->setChecked(value != 0);
    }
    if (m_uvc->QueryAntiFlicker(value)) {
        qDebug() << "flicker state: " << value;
        selectValue(ui->comboBoxAntiFlicker, "anti-flicker", value);
    }
    m_uvc->QueryState84(value);  // read as the bar expects on opening; nothing uses it
}

// `opening`: the camera was just opened, and Tracking Off hands the position
// back to the user as the page shows it.
void MainWindow::showVendorModes(bool opening)
{
    int value = 0;
    if (m_uvc->QueryMirror(value)) {
        m_mirrorState = value;
        ui->btnMirror->setChecked(value != 0);
    }
    if (m_uvc->QueryHdMode(value)) {
        m_hdState = value;
        ui->btnHD->setChecked(value != 0);
    }
    if (!m_uvc->QueryTrackingMode(value))
        return;
    qDebug() << "tracking mode state: " << value;
    selectValue(ui->comboBoxTrackMode, "tracking-mode", value);
    showTrackingRows(value);
    if (value == 0 && opening)
        rememberPositionSoon();
    if (value != 1)
        return;
    if (queryTrackingEffect() && m_trackEffectState == 0)
        setSpeedRowVisible(false);
    queryTrackingSpeed();
}

// The form has no volume control; the slot is there for one.
void MainWindow::slotOnSetsliderSpeakerVolumeValue(int value)
{
    if (SpeakerVolume(Constants::kAudioEndpointName, &installedPlatform()->audioOutputs()).setVolume(value) != 0)
        qWarning() << "set speaker volume failed:" << value;
}

