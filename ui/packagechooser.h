#pragma once

#include <QString>

class QWidget;

// Asks for an upgrade package (".zip") with the file dialog, its texts
// translated in the context of `parent`'s class; null when cancelled. The
// first step of the window's two upgrade entry points (the Support page and
// the abnormal-state dialog); the package is checked afterwards, off the GUI
// thread.
QString chooseUpgradePackage(QWidget* parent);
