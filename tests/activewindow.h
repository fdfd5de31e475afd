#pragma once

class QWidget;

// Makes `window` the application's active window, or none (null: the user
// went to another program), as the window system would tell it.
void setActiveWindow(QWidget* window);
