// The direction pad of the Video page: the pan and tilt arrows, their
// limits and images in both themes, and re-applying the remembered position.
#include "ui/mainwindow.h"

#include <QDebug>
#include <QPushButton>

#include "device/camerapropertycache.h"
#include "device/dshowcamerawrapper.h"
#include "device/videopagerules.h"
#include "ui/arrowstyles.h"
#include "ui_mainwindow.h"

using ArrowStyles::Arrow;
using VideoPageRules::kPan;
using VideoPageRules::kTilt;
using VideoPageRules::kZoom;

// Holding an arrow keeps moving the camera.
void MainWindow::initDirectionPadRepeat()
{
    // Holding an auto-repeating button emits clicked repeatedly, and each click is one moveAxis
    // step.
    for (QPushButton* arrow : {ui->btnCameraUp, ui->btnCameraDown, ui->btnCameraLeft, ui->btnCameraRight})
        arrow->setAutoRepeat(true);
}

void MainWindow::refreshPosition()
{
    // The flag makes the read-back happen once; it is cleared only after the values have been
    // reapplied.
    if (!m_positionRefreshPending)
        return;
    m_dshow->GetCameraControl(kPan);
    m_dshow->GetCameraControl(kTilt);
    m_dshow->GetCameraControl(kZoom);
    slotOnUpdateYuntaiValue();
    m_positionRefreshPending = false;
}

void MainWindow::moveAxis(int property, int delta)
{
    refreshPosition();
    // axis aliases g_tilt or g_pan, so stepAxis writes the stored position itself; any property
    // other than kTilt moves pan.
    int& axis = property == kTilt ? g_tilt : g_pan;
    axis = VideoPageRules::stepAxis(axis, delta);
    // The stepped value is kept so it can be compared once the camera has been read back.
    const int sent = axis;
    if (property == kTilt)
        updateTiltArrows(axis);
    else
        updatePanArrows(axis);
    m_dshow->SetCameraControl(property, sent);
    m_dshow->GetCameraControl(property);
    // If the read-back leaves axis different from what was sent, the camera did not keep the step
    // and the tip is shown.
    if (axis != sent)
        showMessage(tipText(), true);
    qDebug() << (property == kTilt ? "g_tilt:" : "g_pan:") << axis;
}

void MainWindow::on_btnCameraUp_clicked() { moveAxis(kTilt, +1); }
void MainWindow::on_btnCameraDown_clicked() { moveAxis(kTilt, -1); }
void MainWindow::on_btnCameraLeft_clicked() { moveAxis(kPan, -1); }
void MainWindow::on_btnCameraRight_clicked() { moveAxis(kPan, +1); }

void MainWindow::slotOnUpdateYuntaiValue()
{
    // Only one bound is applied to each axis: tilt is capped at kAxisLimit and pan is raised to
    // -kAxisLimit. For example, kAxisLimit + 1 for tilt becomes kAxisLimit. Zoom only moves the
    // slider here.
    g_tilt = qMin(g_tilt, VideoPageRules::kAxisLimit);
    updateTiltArrows(g_tilt);
    m_dshow->SetCameraControl(kTilt, g_tilt);
    g_pan = qMax(g_pan, -VideoPageRules::kAxisLimit);
    updatePanArrows(g_pan);
    m_dshow->SetCameraControl(kPan, g_pan);
    ui->sliderZoom->setValue(g_zoom);
}

void MainWindow::slotRemeberYuntaiValue()
{
    slotOnUpdateYuntaiValue();
    // Unlike slotOnUpdateYuntaiValue alone, this also sends the zoom to the camera.
    slotOnSetZoomValue(g_zoom);
}

void MainWindow::styleAxisArrows(QPushButton* low, Arrow lowArrow, QPushButton* high, Arrow highArrow, int value)
{
    const bool dark = darkArrows();
    for (const auto& [button, arrow] : {std::pair{low, lowArrow}, std::pair{high, highArrow}}) {
        // An arrow at its limit gets the grey image and the plain cursor. Otherwise the cursor is
        // unset, so the button inherits its parent's cursor again.
        const bool limited = ArrowStyles::atLimit(arrow, value);
        button->setStyleSheet(limited ? ArrowStyles::disabled(arrow, dark) : ArrowStyles::normal(arrow, dark));
        if (limited)
            button->setCursor(Qt::ArrowCursor);
        else
            button->unsetCursor();
    }
}

void MainWindow::updatePanArrows(int pan)
{
    styleAxisArrows(ui->btnCameraLeft, Arrow::Left, ui->btnCameraRight, Arrow::Right, pan);
}

void MainWindow::updateTiltArrows(int tilt)
{
    styleAxisArrows(ui->btnCameraDown, Arrow::Down, ui->btnCameraUp, Arrow::Up, tilt);
}

// The theme last applied; the arrows follow it from the window's first theme on.
bool MainWindow::darkArrows() const
{
    // Any non-zero style index counts as dark.
    return m_styleIndex != 0;
}

// A theme change gives the pad the new theme's images.
void MainWindow::refreshDirectionPadForTheme()
{
    // With controls disabled, every arrow takes the grey image, whatever its limits.
    if (m_bControlsEnable) {
        updatePanArrows(g_pan);
        updateTiltArrows(g_tilt);
    } else {
        disableAllArrows();
    }
}

void MainWindow::disableAllArrows()
{
    ui->btnCameraLeft->setStyleSheet(ArrowStyles::disabled(Arrow::Left, darkArrows()));
    ui->btnCameraRight->setStyleSheet(ArrowStyles::disabled(Arrow::Right, darkArrows()));
    ui->btnCameraUp->setStyleSheet(ArrowStyles::disabled(Arrow::Up, darkArrows()));
    ui->btnCameraDown->setStyleSheet(ArrowStyles::disabled(Arrow::Down, darkArrows()));
}

void MainWindow::setArrowsEnabled(bool enable, int zoom)
{
    // arrowsUsable combines the open state with the zoom; the result also decides
    // refreshDirectionPadForTheme.
    m_bControlsEnable = VideoPageRules::arrowsUsable(enable, zoom);
    qDebug() << "m_bControlsEnable:" << m_bControlsEnable;
    if (m_bControlsEnable) {
        ui->widgetDirectionBg->setCursor(Qt::ArrowCursor);
        // All four arrows first get their normal images, then the two update calls grey the ones
        // already at a limit.
        ui->btnCameraLeft->setStyleSheet(ArrowStyles::normal(Arrow::Left, darkArrows()));
        ui->btnCameraRight->setStyleSheet(ArrowStyles::normal(Arrow::Right, darkArrows()));
        ui->btnCameraUp->setStyleSheet(ArrowStyles::normal(Arrow::Up, darkArrows()));
        ui->btnCameraDown->setStyleSheet(ArrowStyles::normal(Arrow::Down, darkArrows()));
        updatePanArrows(g_pan);
        updateTiltArrows(g_tilt);
    } else {
        disableAllArrows();
    }
    // The enabled state follows m_bControlsEnable alone; the greying at a limit changes only the
    // style and the cursor.
    for (QPushButton* arrow : {ui->btnCameraUp, ui->btnCameraDown, ui->btnCameraLeft, ui->btnCameraRight})
        arrow->setEnabled(m_bControlsEnable);
    // Grey arrows of an open camera at 1.0x ignore clicks: the pad says why.
    ui->widgetDirectionBg->setToolTip(enable && !m_bControlsEnable
                                          ? tr("Pan and tilt work once the camera is zoomed in.")
                                          : tr("Pan and tilt: the arrow keys move the camera."));
}
