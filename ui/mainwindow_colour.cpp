#include "ui/mainwindow.h"

#include <algorithm>

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>

#include "device/barsettings.h"
#include "device/camerapropertycache.h"
#include "device/camerarefresh.h"
#include "device/dshowcamerawrapper.h"
#include "device/videopagerules.h"
#include "ui/previewpane.h"
#include "ui_mainwindow.h"

// One row of the Color Adjustment page and the colour setting it is bound
// to; the rows stand in the order of the property ids.
struct MainWindow::ColourRow
{
    StandardProperty property;
    QSlider* slider;
    QLabel* valueLabel;
    QCheckBox* autoBox;
    CachedProperty& cache;
    int propertyId() const { return BarSettings::ofProperty(property)->propertyId(); }
};

namespace {
constexpr int kZoomSliderStep = 10;
}  // namespace

std::vector<MainWindow::ColourRow> MainWindow::colourRows() const
{
    using P = StandardProperty;
    CameraPropertyCache& cache = m_dshow->properties();
    return {{P::Brightness, ui->sliderBrightness, ui->labelBrightnessValue, ui->checkBoxBrigtness, cache.brightness},
            {P::Contrast, ui->sliderContract, ui->labelContractValue, ui->checkBoxContract, cache.contrast},
            {P::Hue, ui->sliderHue, ui->labelHueValue, ui->checkBoxHue, cache.hue},
            {P::Saturation, ui->sliderSaturation, ui->labelSaturationValue, ui->checkBoxSaturation, cache.saturation},
            {P::Sharpness, ui->sliderSharpness, ui->labelSharpnessValue, ui->checkBoxSharpness, cache.sharpness}};
}

MainWindow::ColourRow MainWindow::colourRow(StandardProperty property) const
{
    for (const ColourRow& row : colourRows()) {
        if (row.property == property)
            return row;
    }
    Q_UNREACHABLE();
}

// Re-reads the camera's ranges and values and shows them. Each slider is bound
// to its slot the first time only.
void MainWindow::initSliders()
{
    m_dshow->ReadCameraProperties(m_camera.index());

    const PropertyLimits& zoom = m_dshow->properties().zoom;
    ui->labelZoomValue->setText(VideoPageRules::zoomText(zoom.minimum));
    ui->sliderZoom->setRange(zoom.minimum, zoom.maximum);
    ui->sliderZoom->setSingleStep(kZoomSliderStep);
    if (!m_slidersBound)
        connect(ui->sliderZoom, &QSlider::valueChanged, this, &MainWindow::slotOnSetZoomValue);
    ui->sliderZoom->setValue(g_zoom);
    ui->labelZoomValue->setText(VideoPageRules::zoomText(g_zoom));

    void (MainWindow::*const rowSlots[])(int) = {
        &MainWindow::slotOnSetBrightnessValue, &MainWindow::slotOnSetContractValue, &MainWindow::slotOnSetHueValue,
        &MainWindow::slotOnSetSaturationValue, &MainWindow::slotOnSetSharpnessValue};
    showColourEmpty(false);
    for (const ColourRow& row : colourRows()) {
        row.slider->setRange(row.cache.minimum, row.cache.maximum);
        row.slider->setSingleStep(1);
        if (!m_slidersBound)
            connect(row.slider, &QSlider::valueChanged, this, rowSlots[row.propertyId()]);
        row.slider->setValue(row.cache.current);
        row.valueLabel->setText(QStringLiteral("%1").arg(row.cache.current));
    }
    m_slidersBound = true;
}

void MainWindow::setColourValue(const ColourRow& row, int value)
{
    // In automatic mode the slider only follows the camera; sending the value
    // back as a manual setting would switch the automatic mode off again.
    if (row.autoBox->isChecked()) {
        row.valueLabel->setText(QStringLiteral("%1").arg(value));
        return;
    }
    row.cache.current = value;
    m_dshow->SetVideoProcAmpManual(row.propertyId(), value);
    row.valueLabel->setText(QStringLiteral("%1").arg(value));
    m_dshow->GetVideoProcAmp(row.propertyId());
    requestTip(row.cache.current != value);
}

// A value the camera has already (changed elsewhere): the slider moves
// without its handler, so nothing is sent back.
void MainWindow::showColourValue(int propertyId, int value)
{
    for (const ColourRow& row : colourRows()) {
        if (row.propertyId() != propertyId)
            continue;
        const QSignalBlocker quiet(row.slider);
        row.slider->setValue(value);
        row.valueLabel->setText(QStringLiteral("%1").arg(value));
    }
}

void MainWindow::slotOnSetBrightnessValue(int value) { setColourValue(colourRow(StandardProperty::Brightness), value); }
void MainWindow::slotOnSetContractValue(int value) { setColourValue(colourRow(StandardProperty::Contrast), value); }
void MainWindow::slotOnSetHueValue(int value) { setColourValue(colourRow(StandardProperty::Hue), value); }
void MainWindow::slotOnSetSaturationValue(int value) { setColourValue(colourRow(StandardProperty::Saturation), value); }
void MainWindow::slotOnSetSharpnessValue(int value) { setColourValue(colourRow(StandardProperty::Sharpness), value); }

// Automatic mode hands the property to the camera, starting from its default;
// manual mode takes back the value last shown.
void MainWindow::applyColourAuto(const ColourRow& row)
{
    if (row.autoBox->isChecked()) {
        row.slider->setEnabled(false);
        m_dshow->SetVideoProcAmpAuto(row.propertyId(), row.cache.defaultValue);
    } else {
        row.slider->setEnabled(true);
        m_dshow->SetVideoProcAmpManual(row.propertyId(), row.cache.current);
    }
    initSliders();
}

void MainWindow::on_checkBoxBrigtness_stateChanged(int) { applyColourAuto(colourRow(StandardProperty::Brightness)); }
void MainWindow::on_checkBoxContract_stateChanged(int) { applyColourAuto(colourRow(StandardProperty::Contrast)); }
void MainWindow::on_checkBoxHue_stateChanged(int) { applyColourAuto(colourRow(StandardProperty::Hue)); }
void MainWindow::on_checkBoxSaturation_stateChanged(int) { applyColourAuto(colourRow(StandardProperty::Saturation)); }
void MainWindow::on_checkBoxSharpness_stateChanged(int) { applyColourAuto(colourRow(StandardProperty::Sharpness)); }

void MainWindow::slotUpdateSliderValue(bool isQuery)
{
    if (isQuery)
        m_dshow->ReadCameraProperties(m_camera.index());
    ui->sliderZoom->setValue(g_zoom);
    for (const ColourRow& row : colourRows()) {
        const int current = row.cache.current;  // the slider's slot may rewrite the cache
        row.slider->setValue(current);
        row.valueLabel->setText(QStringLiteral("%1").arg(current));
    }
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
    const CameraRefresh refresh;
    reloadSliders();
    reportTimeoutOf(refresh);
}

void MainWindow::on_btnDefaultColor_clicked()
{
    m_restoringColourDefaults = true;
    using P = StandardProperty;
    for (P property : {P::Brightness, P::Hue, P::Contrast, P::Saturation, P::Sharpness}) {
        const ColourRow row = colourRow(property);
        m_dshow->SetVideoProcAmpManual(row.propertyId(), row.cache.defaultValue);
    }
    const std::vector<ColourRow> rows = colourRows();
    reloadSliders();

    if (m_camera.isOpen() && !m_preview->isRunning()) {
        const bool allDefault = std::all_of(rows.begin(), rows.end(), [](const ColourRow& row) {
            return row.slider->value() == row.cache.defaultValue;
        });
        if (!allDefault)
            showMessage(tipText(), true);
    }
    m_restoringColourDefaults = false;
}

// Sliders follow the other controls, except that a slider whose automatic
// box is ticked stays with the camera until the box is cleared.
void MainWindow::enableColourControls(bool enable)
{
    for (const ColourRow& row : colourRows()) {
        row.slider->setEnabled(enable && !row.autoBox->isChecked());
        row.autoBox->setEnabled(enable);
    }
}

// Without a camera there is no value to show: the sliders lose their handle
// and their numbers (the style sheets select on "empty"), and nothing is sent.
void MainWindow::showColourEmpty(bool empty)
{
    for (const ColourRow& row : colourRows()) {
        if (row.slider->property("empty").toBool() != empty) {
            row.slider->setProperty("empty", empty);
            row.slider->style()->unpolish(row.slider);
            row.slider->style()->polish(row.slider);
        }
        if (!empty)
            continue;
        const QSignalBlocker quiet(row.slider);
        row.slider->setValue(row.slider->minimum());
        row.valueLabel->clear();
    }
}
