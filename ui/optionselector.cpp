/*
 * Clears the combo box, then adds one item per table row with the row's value as item data.
 */
#include "ui/optionselector.h"

#include <QComboBox>

namespace ControlOptions {

void fillSelector(QComboBox* selector, const OptionTable& table)
{
    selector->clear();
    for (const ControlOption& option : table)
        selector->addItem(option.label, option.value);
}

}  // namespace ControlOptions
