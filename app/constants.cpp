#include "app/constants.h"

namespace Constants {
const QString kProductName = QStringLiteral("VelQuarin Oria");
const QString kSettingsFileName = QStringLiteral("product.ini");
const int kRestartExitCode = 773;
}  // namespace Constants
