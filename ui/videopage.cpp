#include "ui/videopage.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QSignalBlocker>
#include <QTimer>

#include "app/language.h"
#include "device/bar.h"
#include "device/camerapropertycache.h"
#include "device/videopagerules.h"
#include "ui/cameraselection.h"
#include "ui_mainwindow.h"

using VideoPageRules::kPan;
using VideoPageRules::kTilt;
using VideoPageRules::kZoom;

namespace {
constexpr int kRememberPositionDelayMs = 100;
constexpr int kAutoFraming = 1;  // the tracking mode with an effect and a speed
}  // namespace

// The selectors are filled in the interface language; the rows stand as for
// Auto Framing with Smooth, the first of each.
VideoPage::VideoPage(Ui::MainWindow& ui, Bar& bar, CameraSelection& camera, QObject* parent)
    : QObject(parent)
    , m_ui(ui)
    , m_bar(bar)
    , m_cameras(bar.cameras())
    , m_camera(camera)
    , m_pad({ui.btnCameraUp, ui.btnCameraDown, ui.btnCameraLeft, ui.btnCameraRight, ui.widgetDirectionBg})
    , m_antiFlicker(ui.comboBoxAntiFlicker, QStringLiteral("anti-flicker"), bar, g_languageCN)
    , m_trackMode(ui.comboBoxTrackMode, QStringLiteral("tracking-mode"), bar, g_languageCN)
    , m_trackEffect(ui.comboBoxTrackEffect, QStringLiteral("tracking-effect"), bar, g_languageCN)
    , m_trackSpeed(ui.comboBoxTrackSpeend, QStringLiteral("tracking-speed"), bar, g_languageCN)
    , m_hdr(ui.btnHDR, QStringLiteral("hdr"), bar)
    , m_mirror(ui.btnMirror, QStringLiteral("mirror"), bar)
    , m_hdMode(ui.btnHD, QStringLiteral("hd"), bar)
{
    showTrackingRows(kAutoFraming);
}

QString VideoPage::timeoutText()
{
    return QCoreApplication::translate("MainWindow", "The operation has timed out, please try again.");
}

QString VideoPage::tipText()
{
    return QCoreApplication::translate("MainWindow",
                                       "Any change in the setting takes effect only if the camera is working.");
}

void VideoPage::reportIfFailed(bool sent)
{
    if (!sent)
        emit message(timeoutText(), false);
}

void VideoPage::setEnabled(bool enable)
{
    qDebug() << "set controls enable." << enable;
    m_pad.setEnabled(enable, g_zoom);
    m_ui.sliderZoom->setEnabled(enable);
    if (!enable) {
        g_zoom = VideoPageRules::kZoomUnity;
        m_ui.sliderZoom->setValue(VideoPageRules::kZoomUnity);
        m_ui.sliderZoom->setMinimum(VideoPageRules::kZoomUnity);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_ui.comboBoxAntiFlicker, m_ui.btnHDR, m_ui.btnMirror, m_ui.btnHD, m_ui.comboBoxTrackEffect,
             m_ui.comboBoxTrackMode, m_ui.comboBoxTrackSpeend, m_ui.btnPreset1Set, m_ui.btnPreset2Set,
             m_ui.btnPreset2Load, m_ui.btnPreset1Load})
        control->setEnabled(enable);
}

// The model and versions are the Support page's, read with the rest.
void VideoPage::readModelAndSwitches()
{
    m_ui.labelDevModel->setText(m_camera.name());
    m_ui.labelDevModel->setToolTip(m_camera.name());  // whole, should the page cut it
    QString version;
    if (m_bar.uvc().QueryFirmwareVersion(version))
        m_ui.labelDevVer->setText(QStringLiteral("V%1").arg(version));
    if (m_bar.uvc().QueryAudioVersion(version)) {
        m_ui.label_xmosVer->setText(QStringLiteral("V%1").arg(version));
        m_ui.btnAudioVersionPrompt->show();
    }
    readSwitches();
}

void VideoPage::readZoomAndModes()
{
    g_zoom = qBound(VideoPageRules::kZoomUnity, g_zoom, VideoPageRules::kZoomMaximum);
    qDebug() << "param:" << "pan:" << g_pan << "tilt:" << g_tilt << "zoom:" << g_zoom;
    m_bar.speaker().getVolume();
    unsigned short maxZoom = 0;
    if (m_bar.uvc().QueryMaxZoom(maxZoom)) {
        qDebug() << "query max zoom:" << maxZoom;
        // A garbled reply must not stretch the slider beyond what any bar can do.
        if (maxZoom >= VideoPageRules::kZoomUnity && maxZoom <= VideoPageRules::kZoomMaximum) {
            m_ui.sliderZoom->setMaximum(maxZoom);
            m_ui.sliderZoom->setValue(g_zoom);
        } else {
            qWarning() << "query max zoom: reply out of range, the zoom slider keeps its maximum";
        }
    }
    readModes(true);
}

void VideoPage::rereadVendorSettings()
{
    const CameraSelection::Quiet quiet(m_camera);
    readSwitches();
    readModes(false);
}

void VideoPage::readSwitches()
{
    m_hdr.read();
    m_antiFlicker.read("flicker state: ");
    int state84 = 0;
    m_bar.uvc().QueryState84(state84);  // read as the bar expects on opening; nothing uses it
}

// `opening`: the camera was just opened, and Tracking Off hands the position
// back to the user as the page shows it.
void VideoPage::readModes(bool opening)
{
    m_mirror.read();
    m_hdMode.read();
    if (!m_trackMode.read("tracking mode state: "))
        return;
    const int mode = m_trackMode.value();
    showTrackingRows(mode);
    if (mode == 0 && opening)
        rememberPositionSoon();
    if (mode != kAutoFraming)
        return;
    if (m_trackEffect.read("tracking effect state: ") && m_trackEffect.value() == 0)
        setSpeedRowVisible(false);
    m_trackSpeed.read("tracking speend state: ");
}

void VideoPage::showPosition(int propertyId, int value)
{
    if (propertyId == kZoom) {
        const QSignalBlocker quiet(m_ui.sliderZoom);
        m_ui.sliderZoom->setValue(value);
        m_ui.labelZoomValue->setText(VideoPageRules::zoomText(value));
        m_pad.setEnabled(true, value);
    } else if (propertyId == kTilt) {
        m_pad.showTilt(value);
    } else {
        m_pad.showPan(value);
    }
}

void VideoPage::setSpeedRowVisible(bool visible)
{
    m_ui.label_17->setVisible(visible);
    m_ui.comboBoxTrackSpeend->setVisible(visible);
    m_ui.widgetSpeed->setVisible(visible);
    qDebug() << (visible ? "----speed show ----" : "----speed hide ----");
}

void VideoPage::showTrackingRows(int mode)
{
    const VideoPageRules::TrackingRows rows = VideoPageRules::trackingRowsFor(mode);
    m_ui.widgetTrackOff->setVisible(rows.zoomArea);
    m_ui.label_16->setVisible(rows.effectRow);
    m_ui.comboBoxTrackEffect->setVisible(rows.effectRow);
    m_ui.widgetEffect->setVisible(rows.effectRow);
    setSpeedRowVisible(rows.speedRow);
}

// The camera's mode as it reports it, not as the selector shows it.
bool VideoPage::autoFramingReported()
{
    int mode = 0;
    return m_bar.read(m_trackMode.setting(), &mode) && mode == kAutoFraming;
}

void VideoPage::chooseTrackingMode(int index)
{
    int mode = 0;
    if (!m_camera.isOpen() || !m_trackMode.valueAt(index, &mode))
        return;
    showTrackingRows(mode);
    reportIfFailed(m_trackMode.send(mode));
    if (mode == 0)
        rememberPositionSoon();
    if (mode != kAutoFraming)
        return;
    m_trackEffect.read("tracking effect state: ");
    if (VideoPageRules::speedRowFor(m_trackEffect.value()))
        m_trackSpeed.read("tracking speend state: ");
    else
        setSpeedRowVisible(false);
}

// Outside Auto Framing the camera keeps its effect: only the rows change.
void VideoPage::chooseTrackingEffect(int index)
{
    int effect = 0;
    if (!m_camera.isOpen() || !m_trackEffect.valueAt(index, &effect))
        return;
    if (autoFramingReported())
        reportIfFailed(m_trackEffect.send(effect));
    setSpeedRowVisible(VideoPageRules::speedRowFor(effect));
}

void VideoPage::chooseTrackingSpeed(int index)
{
    int speed = 0;
    if (m_camera.isOpen() && m_trackSpeed.valueAt(index, &speed) && autoFramingReported())
        reportIfFailed(m_trackSpeed.send(speed));
}

void VideoPage::chooseAntiFlicker(int index)
{
    int frequency = 0;
    if (m_camera.isOpen() && m_antiFlicker.valueAt(index, &frequency))
        reportIfFailed(m_antiFlicker.send(frequency));
}

void VideoPage::toggle(ChoiceBinding& button)
{
    if (m_camera.isOpen())
        reportIfFailed(button.toggle());
}

void VideoPage::toggleHdr()
{
    toggle(m_hdr);
}

void VideoPage::toggleMirror()
{
    toggle(m_mirror);
}

// The camera restarts to apply HD mode, so the note comes whatever the send did.
void VideoPage::toggleHdMode()
{
    if (!m_camera.isOpen())
        return;
    toggle(m_hdMode);
    emit message(QCoreApplication::translate("MainWindow",
                                             "Turn on for better image quality and turn off for better "
                                             "compatibility.To complete this process, your device may take a few "
                                             "seconds to restart."),
                 true);
}

void VideoPage::savePreset(int preset)
{
    if (!m_camera.isOpen())
        return;
    reportIfFailed(m_bar.uvc().SavePreset(preset));
    qDebug().noquote() << QStringLiteral("Set preset%1.").arg(preset);
}

void VideoPage::loadPreset(int preset)
{
    if (!m_camera.isOpen())
        return;
    const bool loaded = m_bar.uvc().LoadPreset(preset);
    reportIfFailed(loaded);
    if (loaded) {
        m_positionRefreshPending = true;
        refreshPosition();
        m_pad.showTilt(g_tilt);
        m_pad.showPan(g_pan);
    }
    qDebug().noquote() << QStringLiteral("Load preset%1.").arg(preset);
}

void VideoPage::setZoom(int value)
{
    g_zoom = value;
    if (m_cameras.SetCameraControl(kZoom, value))
        qDebug() << "set g_zoom finished!!!";
    m_ui.labelZoomValue->setText(VideoPageRules::zoomText(value));
    m_pad.setEnabled(true, value);
    m_positionRefreshPending = true;
    m_cameras.GetCameraControl(kZoom);
    emit tipWanted(g_zoom != value);
}

// The form has no volume control; the window's slot is there for one.
void VideoPage::setSpeakerVolume(int value)
{
    if (m_bar.speaker().setVolume(value) != 0)
        qWarning() << "set speaker volume failed:" << value;
}

void VideoPage::refreshPosition()
{
    if (!m_positionRefreshPending)
        return;
    m_cameras.GetCameraControl(kPan);
    m_cameras.GetCameraControl(kTilt);
    m_cameras.GetCameraControl(kZoom);
    reapplyPosition();
    m_positionRefreshPending = false;
}

void VideoPage::moveAxis(int property, int delta)
{
    refreshPosition();
    int& axis = property == kTilt ? g_tilt : g_pan;
    axis = VideoPageRules::stepAxis(axis, delta);
    const int sent = axis;
    if (property == kTilt)
        m_pad.showTilt(axis);
    else
        m_pad.showPan(axis);
    m_cameras.SetCameraControl(property, sent);
    m_cameras.GetCameraControl(property);
    if (axis != sent)
        emit message(tipText(), true);
    qDebug() << (property == kTilt ? "g_tilt:" : "g_pan:") << axis;
}

void VideoPage::reapplyPosition()
{
    g_tilt = qMin(g_tilt, VideoPageRules::kAxisLimit);
    m_pad.showTilt(g_tilt);
    m_cameras.SetCameraControl(kTilt, g_tilt);
    g_pan = qMax(g_pan, -VideoPageRules::kAxisLimit);
    m_pad.showPan(g_pan);
    m_cameras.SetCameraControl(kPan, g_pan);
    m_ui.sliderZoom->setValue(g_zoom);
}

void VideoPage::rememberPosition()
{
    reapplyPosition();
    setZoom(g_zoom);
}

// Tracking Off hands the position back to the user: the cached pan, tilt and
// zoom are sent again once the camera has left its tracking.
void VideoPage::rememberPositionSoon()
{
    qDebug() << "sliderZoom:" << m_ui.sliderZoom->value();
    QTimer::singleShot(kRememberPositionDelayMs, this, &VideoPage::rememberPosition);
}
