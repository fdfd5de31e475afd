/*
 * Binds a selector or button to one settings-table row. Values go to the bar through send, and
 * reported changes come back through showReported. show updates the widget with its signals
 * blocked. The m_sending flag keeps this binding's own writes from being echoed back as reports.
 */
#include "ui/choicebinding.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDebug>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include "device/bar.h"
#include "ui/optionselector.h"

namespace {

const BarSetting& tableRow(const QString& name)
{
    const BarSetting* setting = BarSettings::find(name);
    // Debug builds stop on a missing row; the reference returned must point at a real row.
    Q_ASSERT_X(setting, "ChoiceBinding", "no such row in the settings table");
    return *setting;
}

}  // namespace

ChoiceBinding::ChoiceBinding(QComboBox* selector, QAbstractButton* button, const QString& setting, Bar& bar)
    : m_setting(tableRow(setting))
    , m_bar(bar)
    , m_selector(selector)
    , m_button(button)
    , m_choices(m_setting.choices)
{
    // Every reported setting arrives here; showReported filters it by row name.
    connect(&bar, &Bar::settingChanged, this, &ChoiceBinding::showReported);
}

// Filling the selector runs none of its handlers.
ChoiceBinding::ChoiceBinding(QComboBox* selector, const QString& setting, Bar& bar, bool chinese)
    : ChoiceBinding(selector, nullptr, setting, bar)
{
    // Replaces the row's plain choices with labels in the interface language, which the selector
    // and valueAt then use.
    m_choices = m_setting.labels(chinese);
    const QSignalBlocker quiet(selector);
    ControlOptions::fillSelector(selector, m_choices);
}

ChoiceBinding::ChoiceBinding(QAbstractButton* button, const QString& setting, Bar& bar)
    : ChoiceBinding(nullptr, button, setting, bar)
{
}

bool ChoiceBinding::valueAt(int index, int* value) const
{
    return ControlOptions::valueAt(m_choices, index, value);
}

bool ChoiceBinding::read(const char* logAs)
{
    int value = 0;
    if (!m_bar.read(m_setting, &value))
        return false;
    if (logAs)
        qDebug() << logAs << value;
    show(value);
    return true;
}

bool ChoiceBinding::send(int value)
{
    m_value = value;
    // The rollback sets m_sending back when send returns, so only reports raised during this apply
    // are ignored.
    const QScopedValueRollback<bool> own(m_sending, true);
    return m_bar.apply(m_setting, value).sent;
}

bool ChoiceBinding::toggle()
{
    // Any non-zero value turns off: 2 sends 0, and 0 sends 1.
    return send(m_value != 0 ? 0 : 1);
}

void ChoiceBinding::show(int value)
{
    m_value = value;
    if (m_selector) {
        const QSignalBlocker quiet(m_selector);
        // The row is looked up by its value in m_choices, not by position.
        m_selector->setCurrentIndex(ControlOptions::indexOfValue(m_choices, value));
    } else {
        const QSignalBlocker quiet(m_button);
        m_button->setChecked(value != 0);
    }
}

void ChoiceBinding::showReported(const BarSetting& setting, int value)
{
    // Skips this binding's own echo and reports for other rows.
    if (!m_sending && setting.name == m_setting.name)
        show(value);
}
