#pragma once

#include "device/controloptions.h"

class QComboBox;

namespace ControlOptions {

// Replaces the selector's items by the table's rows, each carrying its value.
void fillSelector(QComboBox* selector, const OptionTable& table);

}  // namespace ControlOptions
