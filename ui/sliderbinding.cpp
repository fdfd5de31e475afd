#include "ui/sliderbinding.h"

#include <QCheckBox>
#include <QLabel>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QVariant>

#include "device/bar.h"
#include "device/barsettings.h"
#include "device/camerapropertycache.h"
#include "device/dshowcamerawrapper.h"

SliderBinding::SliderBinding(const Widgets& widgets, Bar& bar, StandardProperty property, QObject* parent)
    : QObject(parent)
    , m_widgets(widgets)
    , m_bar(bar)
    , m_manual(*BarSettings::ofProperty(property))
{
    connect(&m_bar, &Bar::settingChanged, this, &SliderBinding::showChange);
}

// The bar's camera channel keeps the ranges and values it read last.
PropertyLimits& SliderBinding::limits() const
{
    return *m_bar.cameras().properties().limits(m_manual.group(), m_manual.propertyId());
}

int& SliderBinding::current() const
{
    return *m_bar.cameras().properties().current(m_manual.group(), m_manual.propertyId());
}

void SliderBinding::showRange()
{
    m_widgets.slider->setRange(limits().minimum, limits().maximum);
    m_widgets.slider->setSingleStep(1);
    connect(m_widgets.slider, &QSlider::valueChanged, this, &SliderBinding::write, Qt::UniqueConnection);
    m_widgets.slider->setValue(current());
    m_widgets.value->setText(QString::number(current()));  // as the bar read back what the handler sent
}

void SliderBinding::showLastRead()
{
    const int value = current();  // the slider's handler may read another one back
    m_widgets.slider->setValue(value);
    m_widgets.value->setText(QString::number(value));
}

void SliderBinding::write(int value)
{
    m_widgets.value->setText(QString::number(value));
    // In automatic mode the slider only follows the camera; sending the value
    // back as a manual setting would switch the automatic mode off again.
    if (m_widgets.automatic->isChecked())
        return;
    current() = value;
    const QScopedValueRollback<bool> own(m_writing, true);
    m_bar.apply(m_manual, value);  // its read-back replaces the value read last
    emit written(current() == value);
}

// Automatic mode hands the property to the camera, starting from the
// default read last; manual mode takes back the value last shown. The page
// reads every row again afterwards.
void SliderBinding::applyAutomatic()
{
    const bool automatic = m_widgets.automatic->isChecked();
    m_widgets.slider->setEnabled(!automatic);
    DShowCameraWrapper& cameras = m_bar.cameras();
    if (automatic)
        cameras.SetVideoProcAmpAuto(m_manual.propertyId(), limits().defaultValue);
    else
        cameras.SetVideoProcAmpManual(m_manual.propertyId(), current());
}

// Sent without a read-back: the page reads every row again once all are sent.
void SliderBinding::restoreDefault()
{
    m_bar.cameras().SetVideoProcAmpManual(m_manual.propertyId(), limits().defaultValue);
}

bool SliderBinding::showsDefault() const
{
    return m_widgets.slider->value() == limits().defaultValue;
}

// A slider whose automatic box is ticked stays with the camera until the box
// is cleared.
void SliderBinding::setEnabled(bool enable)
{
    m_widgets.slider->setEnabled(enable && !m_widgets.automatic->isChecked());
    m_widgets.automatic->setEnabled(enable);
}

// The style sheets select on "empty"; nothing is sent.
void SliderBinding::showEmpty(bool empty)
{
    QSlider* slider = m_widgets.slider;
    if (slider->property("empty").toBool() != empty) {
        slider->setProperty("empty", empty);
        slider->style()->unpolish(slider);
        slider->style()->polish(slider);
    }
    if (!empty)
        return;
    const QSignalBlocker quiet(slider);
    slider->setValue(slider->minimum());
    m_widgets.value->clear();
}

// A value the bar has already (changed elsewhere, or read back after a
// write that was not the slider's): the slider moves without its handler.
void SliderBinding::showChange(const BarSetting& setting, int value)
{
    if (m_writing || setting.name != m_manual.name)
        return;
    current() = value;
    const QSignalBlocker quiet(m_widgets.slider);
    m_widgets.slider->setValue(value);
    m_widgets.value->setText(QString::number(value));
}
