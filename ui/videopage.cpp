#include "ui/videopage.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>

#include "app/language.h"
#include "device/bar.h"
#include "device/videopagerules.h"
#include "ui/cameraselection.h"
#include "ui_mainwindow.h"

namespace {
constexpr int kAutoFraming = 1;  // the tracking mode with an effect and a speed
}  // namespace

// The selectors are filled in the interface language; the rows stand as for
// Auto Framing with Smooth, the first of each. Mirror and HD mode show their
// state checked (HDR is hidden).
VideoPage::VideoPage(Ui::MainWindow& ui, Bar& bar, CameraSelection& camera, QObject* parent)
    : QObject(parent)
    , m_ui(ui)
    , m_bar(bar)
    , m_camera(camera)
    , m_position(ui, bar, camera)
    , m_antiFlicker(ui.comboBoxAntiFlicker, QStringLiteral("anti-flicker"), bar, g_languageCN)
    , m_trackMode(ui.comboBoxTrackMode, QStringLiteral("tracking-mode"), bar, g_languageCN)
    , m_trackEffect(ui.comboBoxTrackEffect, QStringLiteral("tracking-effect"), bar, g_languageCN)
    , m_trackSpeed(ui.comboBoxTrackSpeend, QStringLiteral("tracking-speed"), bar, g_languageCN)
    , m_hdr(ui.btnHDR, QStringLiteral("hdr"), bar)
    , m_mirror(ui.btnMirror, QStringLiteral("mirror"), bar)
    , m_hdMode(ui.btnHD, QStringLiteral("hd"), bar)
{
    m_ui.btnMirror->setCheckable(true);
    m_ui.btnHD->setCheckable(true);
    connect(&m_position, &PositionControls::message, this, &VideoPage::message);
    connect(&m_position, &PositionControls::tipWanted, this, &VideoPage::tipWanted);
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
    m_position.setEnabled(enable);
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
    m_position.clampZoom();
    m_bar.speaker().getVolume();  // read as the bar expects on opening; nothing uses it
    m_position.readMaximumZoom();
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
        m_position.rememberPositionSoon();
    if (mode != kAutoFraming)
        return;
    if (m_trackEffect.read("tracking effect state: ") && m_trackEffect.value() == 0)
        setSpeedRowVisible(false);
    m_trackSpeed.read("tracking speend state: ");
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
        m_position.rememberPositionSoon();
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

// The form has no volume control; the window's slot is there for one.
void VideoPage::setSpeakerVolume(int value)
{
    if (m_bar.speaker().setVolume(value) != 0)
        qWarning() << "set speaker volume failed:" << value;
}
