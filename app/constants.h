#pragma once

#include <QString>

// Texts and numbers that several parts of the program share, defined once.
namespace Constants {
extern const QString kProductName;       // window title
extern const QString kSettingsFileName;  // "product.ini"
extern const int kRestartExitCode;       // event-loop exit code that asks for a restart
}  // namespace Constants
