/*
 * A panel that writes one standard camera property straight onto the chosen bar and triggers the
 * system's suspend-and-resume. The combo box's index doubles as the CameraProperty value.
 * showSelectedProperty loads that property's range and the bar's current value into the spin box,
 * and setSelectedProperty sends the spin box's value back with propertySet. setBar swaps the bar,
 * updates which controls are enabled and reloads the shown value.
 */
#include "platform/sim/barpropertypanel.h"

#include "platform/sim/simsystem.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

using simbar::CameraProperty;

BarPropertyPanel::BarPropertyPanel(SimSystem& system, QWidget* parent)
    : QWidget(parent), m_system(system)
{
    m_property = new QComboBox(this);
    m_property->setObjectName(QStringLiteral("barProperty"));
    // In CameraProperty's order.
    m_property->addItems({tr("Pan"), tr("Tilt"), tr("Zoom"), tr("Brightness"), tr("Contrast"), tr("Hue"),
                          tr("Saturation"), tr("Sharpness")});
    // Picked before the signal is connected at the end of the constructor, so this emits into
    // nothing while m_value does not exist yet.
    m_property->setCurrentIndex(int(CameraProperty::Zoom));
    m_value = new QSpinBox(this);
    m_value->setObjectName(QStringLiteral("barPropertyValue"));
    m_set = new QPushButton(tr("Set on the bar"), this);
    m_set->setObjectName(QStringLiteral("setBarProperty"));
    auto* resume = new QPushButton(tr("Suspend and resume"), this);
    resume->setObjectName(QStringLiteral("suspendAndResume"));

    m_property->setAccessibleName(tr("Property"));
    m_value->setAccessibleName(tr("Property value"));

    // Two rows: narrow enough for the Simulator's window.
    auto* rows = new QGridLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* propertyRow = new QHBoxLayout;
    propertyRow->addWidget(new QLabel(tr("Property:"), this));
    propertyRow->addWidget(m_property);
    propertyRow->addWidget(m_value);
    propertyRow->addStretch();
    rows->addLayout(propertyRow, 0, 0, 1, 2);
    rows->addWidget(m_set, 1, 0);
    rows->addWidget(resume, 1, 1);

    connect(m_property, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &BarPropertyPanel::showSelectedProperty);
    connect(m_set, &QPushButton::clicked, this, &BarPropertyPanel::setSelectedProperty);
    connect(resume, &QPushButton::clicked, this, [this] { m_system.suspendAndResume(); });
    // Starts with no bar: this disables the property controls and still loads Zoom's range into
    // the spin box.
    setBar(nullptr);
}

void BarPropertyPanel::setBar(std::shared_ptr<simbar::SimBar> bar)
{
    m_bar = std::move(bar);
    // The suspend-and-resume button is left out, since it acts on the system rather than on a bar.
    for (QWidget* control : std::initializer_list<QWidget*>{m_property, m_value, m_set})
        control->setEnabled(m_bar != nullptr);
    showSelectedProperty();
}

void BarPropertyPanel::showSelectedProperty()
{
    const auto property = static_cast<CameraProperty>(m_property->currentIndex());
    const simbar::PropertyRange range = simbar::CameraProperties::range(property);
    // The range is set before the value because QSpinBox clamps a value into its current range;
    // with no bar the old value stays, clamped into the new range.
    m_value->setRange(range.minimum, range.maximum);
    m_value->setSingleStep(range.step);
    if (m_bar)
        m_value->setValue(m_bar->propertyValue(property));
}

// Set by no handle of the program's: every watch of the bar hears of it.
void BarPropertyPanel::setSelectedProperty()
{
    if (m_bar)
        m_bar->propertySet(static_cast<CameraProperty>(m_property->currentIndex()), m_value->value(), false);
}
