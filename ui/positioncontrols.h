#pragma once

#include <QObject>
#include <QString>

#include "ui/directionpad.h"

class Bar;
class CameraSelection;
class DShowCameraWrapper;
namespace Ui {
class MainWindow;
}

// Where the user points the camera on the Video page: the zoom slider, the
// direction pad and the two presets. The position is the one the window
// keeps (g_pan, g_tilt, g_zoom); each change goes to the camera at once and
// is read back into it. A zoom change or a preset load marks it stale: the
// next arrow press reads it from the camera first.
class PositionControls : public QObject
{
    Q_OBJECT

public:
    PositionControls(Ui::MainWindow& ui, Bar& bar, const CameraSelection& camera, QObject* parent = nullptr);

    DirectionPad& pad() { return m_pad; }

    // Disabled, the zoom goes back to 1.0x.
    void setEnabled(bool enable);
    // After an open: the cached zoom kept within 1.0x..8.0x; the bar's
    // maximum zoom on the slider.
    void clampZoom();
    void readMaximumZoom();
    // A pan, tilt or zoom value the bar holds already (set elsewhere).
    void showPosition(int propertyId, int value);

    void setZoom(int value);
    // One press of an arrow: `property` pan or tilt, `delta` +1 or -1.
    void moveAxis(int property, int delta);
    // Do nothing while the camera is closed.
    void savePreset(int preset);
    void loadPreset(int preset);
    // The cached pan and tilt sent again (tilt at most 30, pan at least
    // -30), the zoom slider at the cached zoom.
    void reapplyPosition();
    // That, and the cached zoom sent again.
    void rememberPosition();
    // Tracking Off hands the position back to the user: it is sent again
    // once the camera has left its tracking.
    void rememberPositionSoon();

signals:
    void message(const QString& text, bool autoClose);
    // A zoom was sent; `valueDiffers`: the camera did not take it.
    void tipWanted(bool valueDiffers);

private:
    void refreshPosition();

    Ui::MainWindow& m_ui;
    Bar& m_bar;
    DShowCameraWrapper& m_cameras;
    const CameraSelection& m_camera;
    DirectionPad m_pad;
    bool m_positionRefreshPending = false;  // the next arrow press re-reads pan, tilt, zoom
};
