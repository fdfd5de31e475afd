/*
 * Moves the camera through the pan, tilt and zoom that these methods keep in g_pan, g_tilt and
 * g_zoom. Each value is updated in the cache, sent with SetCameraControl, and then read with
 * GetCameraControl. setZoom and loadPreset set m_positionRefreshPending. refreshPosition acts only
 * while that flag is set: it reads all three controls, sends pan and tilt again and clears the
 * flag, and moveAxis calls it before each step. showPosition only updates the slider, the label
 * and the pad.
 */
#include "ui/positioncontrols.h"

#include <QDebug>
#include <QSignalBlocker>
#include <QTimer>

#include "device/bar.h"
#include "device/camerapropertycache.h"
#include "device/videopagerules.h"
#include "ui/cameraselection.h"
#include "ui/videopage.h"
#include "ui_mainwindow.h"

using VideoPageRules::kPan;
using VideoPageRules::kTilt;
using VideoPageRules::kZoom;

namespace {
// Gives the camera a tenth of a second before rememberPosition sends the position again.
constexpr int kRememberPositionDelayMs = 100;
}  // namespace

PositionControls::PositionControls(Ui::MainWindow& ui, Bar& bar, const CameraSelection& camera, QObject* parent)
    : QObject(parent)
    , m_ui(ui)
    , m_bar(bar)
    , m_cameras(bar.cameras())
    , m_camera(camera)
    , m_pad({ui.btnCameraUp, ui.btnCameraDown, ui.btnCameraLeft, ui.btnCameraRight, ui.widgetDirectionBg})
{
}

void PositionControls::setEnabled(bool enable)
{
    m_pad.setArrowsEnabled(enable, g_zoom);
    m_ui.sliderZoom->setEnabled(enable);
    if (enable)
        return;
    g_zoom = VideoPageRules::kZoomUnity;
    m_ui.sliderZoom->setValue(VideoPageRules::kZoomUnity);
    m_ui.sliderZoom->setMinimum(VideoPageRules::kZoomUnity);
}

void PositionControls::clampZoom()
{
    // A cached zoom below kZoomUnity becomes kZoomUnity, and one above kZoomMaximum becomes
    // kZoomMaximum.
    g_zoom = qBound(VideoPageRules::kZoomUnity, g_zoom, VideoPageRules::kZoomMaximum);
    qDebug() << "param:" << "pan:" << g_pan << "tilt:" << g_tilt << "zoom:" << g_zoom;
}

void PositionControls::readMaximumZoom()
{
    unsigned short maxZoom = 0;
    if (!m_bar.uvc().QueryMaxZoom(maxZoom))
        return;
    qDebug() << "query max zoom:" << maxZoom;
    // A garbled reply must not stretch the slider beyond what any bar can do.
    if (maxZoom >= VideoPageRules::kZoomUnity && maxZoom <= VideoPageRules::kZoomMaximum) {
        m_ui.sliderZoom->setMaximum(maxZoom);
        // Raising the maximum does not bring back a value the slider clipped under the old one, so
        // the cached zoom is set again.
        m_ui.sliderZoom->setValue(g_zoom);
    } else {
        qWarning() << "query max zoom: reply out of range, the zoom slider keeps its maximum";
    }
}

void PositionControls::showPosition(int propertyId, int value)
{
    if (propertyId == kZoom) {
        // Blocked so that showing a value the bar already holds emits no valueChanged that could
        // send it back.
        const QSignalBlocker quiet(m_ui.sliderZoom);
        m_ui.sliderZoom->setValue(value);
        m_ui.labelZoomValue->setText(VideoPageRules::zoomText(value));
        m_pad.setArrowsEnabled(true, value);
    } else if (propertyId == kTilt) {
        m_pad.updateTiltArrows(value);
    } else {
        m_pad.updatePanArrows(value);
    }
}

void PositionControls::setZoom(int value)
{
    // The comparison below runs after the send and the read-back, and it is true only if one of
    // them changed g_zoom.
    g_zoom = value;
    if (m_cameras.SetCameraControl(kZoom, value))
        qDebug() << "set g_zoom finished!!!";
    m_ui.labelZoomValue->setText(VideoPageRules::zoomText(value));
    m_pad.setArrowsEnabled(true, value);
    m_positionRefreshPending = true;
    m_cameras.GetCameraControl(kZoom);
    emit tipWanted(g_zoom != value);
}

void PositionControls::savePreset(int preset)
{
    if (!m_camera.isOpen())
        return;
    if (!m_bar.uvc().SavePreset(preset))
        emit message(VideoPage::timeoutText(), false);
    qDebug().noquote() << QStringLiteral("Set preset%1.").arg(preset);
}

void PositionControls::loadPreset(int preset)
{
    if (!m_camera.isOpen())
        return;
    if (m_bar.uvc().LoadPreset(preset)) {
        // The position is marked stale and then refreshed at once. All three controls are read and
        // pan and tilt are sent again before the pad's arrows follow the cache.
        m_positionRefreshPending = true;
        refreshPosition();
        m_pad.updateTiltArrows(g_tilt);
        m_pad.updatePanArrows(g_pan);
    } else {
        emit message(VideoPage::timeoutText(), false);
    }
    qDebug().noquote() << QStringLiteral("Load preset%1.").arg(preset);
}

void PositionControls::refreshPosition()
{
    if (!m_positionRefreshPending)
        return;
    m_cameras.GetCameraControl(kPan);
    m_cameras.GetCameraControl(kTilt);
    m_cameras.GetCameraControl(kZoom);
    reapplyPosition();
    m_positionRefreshPending = false;
}

void PositionControls::moveAxis(int property, int delta)
{
    refreshPosition();
    // A reference, so the stepped value lands in the global itself; sent keeps what went out, so
    // the code can tell whether the read-back moved it.
    int& axis = property == kTilt ? g_tilt : g_pan;
    axis = VideoPageRules::stepAxis(axis, delta);
    const int sent = axis;
    if (property == kTilt)
        m_pad.updateTiltArrows(axis);
    else
        m_pad.updatePanArrows(axis);
    m_cameras.SetCameraControl(property, sent);
    m_cameras.GetCameraControl(property);
    if (axis != sent)
        emit message(VideoPage::tipText(), true);
    qDebug() << (property == kTilt ? "g_tilt:" : "g_pan:") << axis;
}

void PositionControls::reapplyPosition()
{
    g_tilt = qMin(g_tilt, VideoPageRules::kAxisLimit);
    m_pad.updateTiltArrows(g_tilt);
    m_cameras.SetCameraControl(kTilt, g_tilt);
    g_pan = qMax(g_pan, -VideoPageRules::kAxisLimit);
    m_pad.updatePanArrows(g_pan);
    m_cameras.SetCameraControl(kPan, g_pan);
    m_ui.sliderZoom->setValue(g_zoom);
}

void PositionControls::rememberPosition()
{
    reapplyPosition();
    // setZoom also marks the position stale, so the next arrow press reads it back first.
    setZoom(g_zoom);
}

void PositionControls::rememberPositionSoon()
{
    qDebug() << "sliderZoom:" << m_ui.sliderZoom->value();
    // With this as context, the timer is dropped if the controls are deleted before it fires.
    QTimer::singleShot(kRememberPositionDelayMs, this, &PositionControls::rememberPosition);
}
