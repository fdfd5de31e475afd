#pragma once

class QLabel;

// What screen readers are told about two kinds of control that Qt's own
// accessibility describes by their content:
// - a selector (QComboBox) is named by its accessible name, what it sets,
//   while its current choice stays its value (Qt names it by the value on
//   Linux, so that two selectors showing "Off" sound alike);
// - a label marked with markAsLink() is a link: it has the link role, its
//   name is its accessible name or its text, and its press action acts as
//   Enter does on it.
namespace AccessibleControls {

// Installs the descriptions for the whole program; once is enough, more is harmless.
void install();

void markAsLink(QLabel* label);

}  // namespace AccessibleControls
