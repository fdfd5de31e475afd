#pragma once

#include <QObject>
#include <QString>

#include "ui/choicebinding.h"
#include "ui/positioncontrols.h"

class Bar;
class CameraSelection;
namespace Ui {
class MainWindow;
}

// The Video page of the Controls area: tracking mode, effect and speed, the
// zoom, the direction pad, two presets, HDR, HD mode, mirror and the
// power-line frequency. Its selectors and on/off buttons are bound to their
// rows of the settings table. A change goes to the open camera at once and
// is read back and logged; a failed send asks for the timeout message. The
// window's named slots forward here. GUI thread only.
class VideoPage : public QObject
{
    Q_OBJECT

public:
    VideoPage(Ui::MainWindow& ui, Bar& bar, CameraSelection& camera, QObject* parent = nullptr);

    // The messages of the Controls pages, in the window's words.
    static QString timeoutText();
    static QString tipText();

    // The zoom, the direction pad and the presets.
    PositionControls& position() { return m_position; }

    // The camera is opened, closed or lost, or the preview starts or stops;
    // disabled, the zoom goes back to 1.0x.
    void setEnabled(bool enable);
    // An opened bar is read in two steps, around the colour sliders (which
    // read its ranges): its model, versions, HDR and power-line frequency;
    // then its zoom, speaker, mirror, HD mode and tracking. A step that fails
    // is skipped.
    void readModelAndSwitches();
    void readZoomAndModes();
    // The extension unit's settings again, sending nothing back.
    void rereadVendorSettings();

    // The selectors' and buttons' handlers: nothing while the camera is closed.
    void chooseTrackingMode(int index);
    void chooseTrackingEffect(int index);
    void chooseTrackingSpeed(int index);
    void chooseAntiFlicker(int index);
    void toggleHdr();
    void toggleMirror();
    void toggleHdMode();
    void setSpeakerVolume(int value);

signals:
    void message(const QString& text, bool autoClose);
    void tipWanted(bool valueDiffers);  // PositionControls::tipWanted

private:
    void reportIfFailed(bool sent);
    void toggle(ChoiceBinding& button);
    void readSwitches();
    void readModes(bool opening);
    bool autoFramingReported();
    void showTrackingRows(int mode);
    void setSpeedRowVisible(bool visible);

    Ui::MainWindow& m_ui;
    Bar& m_bar;
    CameraSelection& m_camera;
    PositionControls m_position;
    ChoiceBinding m_antiFlicker;
    ChoiceBinding m_trackMode;
    ChoiceBinding m_trackEffect;
    ChoiceBinding m_trackSpeed;
    ChoiceBinding m_hdr;
    ChoiceBinding m_mirror;
    ChoiceBinding m_hdMode;
};
