/*
 * Wires the Color Adjustment page's slots to ColourPage, whose five rows each pair a slider, a
 * value label and an automatic checkbox with the open bar. initSliders reads the camera's
 * properties through m_dshow and shows both the zoom slider and the colour rows. Slider moves
 * write one row. Ticking an automatic box applies that mode and then reads everything again.
 * Reloads either re-query the camera or only show the values last read.
 */
#include "ui/mainwindow.h"

#include <QSlider>

#include "device/bar.h"
#include "device/camerapropertycache.h"
#include "device/camerarefresh.h"
#include "device/videopagerules.h"
#include "ui/colourpage.h"
#include "ui/previewpane.h"
#include "ui_mainwindow.h"

namespace {
constexpr int kZoomSliderStep = 10;
using P = StandardProperty;
}  // namespace

void MainWindow::createColourPage()
{
    m_colour = new ColourPage({{{ui->sliderBrightness, ui->labelBrightnessValue, ui->checkBoxBrigtness},
                                {ui->sliderContract, ui->labelContractValue, ui->checkBoxContract},
                                {ui->sliderHue, ui->labelHueValue, ui->checkBoxHue},
                                {ui->sliderSaturation, ui->labelSaturationValue, ui->checkBoxSaturation},
                                {ui->sliderSharpness, ui->labelSharpnessValue, ui->checkBoxSharpness}}},
                              *m_bar, this);
    // A write the camera did not keep asks for the shared tip.
    connect(m_colour, &ColourPage::written, this, [this](bool kept) { requestTip(!kept); });
}

// Re-reads the camera's ranges and values and shows them, the Video page's
// zoom slider with the colour rows.
void MainWindow::initSliders()
{
    m_dshow->ReadCameraProperties(m_camera.index());

    const PropertyLimits& zoom = m_dshow->properties().zoom;
    ui->labelZoomValue->setText(VideoPageRules::zoomText(zoom.minimum));
    ui->sliderZoom->setRange(zoom.minimum, zoom.maximum);
    ui->sliderZoom->setSingleStep(kZoomSliderStep);
    // initSliders runs after every open and every automatic toggle, so UniqueConnection keeps
    // slotOnSetZoomValue from being connected once per call.
    connect(ui->sliderZoom, &QSlider::valueChanged, this, &MainWindow::slotOnSetZoomValue, Qt::UniqueConnection);
    // This comes after the connect, so a g_zoom that differs from the slider's value also runs
    // slotOnSetZoomValue.
    ui->sliderZoom->setValue(g_zoom);
    ui->labelZoomValue->setText(VideoPageRules::zoomText(g_zoom));

    m_colour->showEmpty(false);
    m_colour->showRanges();
}

void MainWindow::slotOnSetBrightnessValue(int value) { m_colour->row(P::Brightness).write(value); }
void MainWindow::slotOnSetContractValue(int value) { m_colour->row(P::Contrast).write(value); }
void MainWindow::slotOnSetHueValue(int value) { m_colour->row(P::Hue).write(value); }
void MainWindow::slotOnSetSaturationValue(int value) { m_colour->row(P::Saturation).write(value); }
void MainWindow::slotOnSetSharpnessValue(int value) { m_colour->row(P::Sharpness).write(value); }

void MainWindow::applyColourAuto(StandardProperty property)
{
    m_colour->row(property).applyAutomatic();
    // The full re-read lets the rows show the value the camera settled on in automatic mode.
    initSliders();
}

void MainWindow::on_checkBoxBrigtness_stateChanged(int) { applyColourAuto(P::Brightness); }
void MainWindow::on_checkBoxContract_stateChanged(int) { applyColourAuto(P::Contrast); }
void MainWindow::on_checkBoxHue_stateChanged(int) { applyColourAuto(P::Hue); }
void MainWindow::on_checkBoxSaturation_stateChanged(int) { applyColourAuto(P::Saturation); }
void MainWindow::on_checkBoxSharpness_stateChanged(int) { applyColourAuto(P::Sharpness); }

void MainWindow::slotUpdateSliderValue(bool isQuery)
{
    // False shows what was read last without asking the camera, as slotupdateValue and
    // slotShowTips do.
    if (isQuery)
        m_dshow->ReadCameraProperties(m_camera.index());
    ui->sliderZoom->setValue(g_zoom);
    m_colour->showLastRead();
}

void MainWindow::slotupdateValue()
{
    slotUpdateSliderValue(false);
}

void MainWindow::reloadSliders()
{
    slotUpdateSliderValue(true);
}

void MainWindow::reloadSlidersIfCameraOpen()
{
    if (!m_camera.isOpen())
        return;
    // Made before the reload so that reportTimeoutOf can see whether any request made during it
    // timed out.
    const CameraRefresh refresh;
    reloadSliders();
    reportTimeoutOf(refresh);
}

void MainWindow::on_btnDefaultColor_clicked()
{
    // While this guard lives, requestTip passes restoringDefaults to the tip scheduler.
    const ColourPage::Restoring restoring(*m_colour);
    m_colour->sendDefaults();
    reloadSliders();
    if (m_camera.isOpen() && !m_preview->isRunning() && !m_colour->showsDefaults())
        showMessage(tipText(), true);
}
