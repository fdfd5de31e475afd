#pragma once

class QWidget;

// Clips a frameless dialog to its rectangle with corners rounded at radius 10.
// Dialogs call it from every resize, since a mask does not follow the size.
void applyRoundedMask(QWidget* widget);
