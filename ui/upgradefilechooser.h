#pragma once

#include <QString>

class QWidget;

// Asks for an upgrade package (".zip") with the file dialog, its texts
// translated in the context of `parent`'s class; null when cancelled.
QString chooseUpgradePackage(QWidget* parent);
