/*
 * Defines, once each, the shared texts and numbers that the header declares.
 */
#include "app/constants.h"

namespace Constants {
// A bare file name: ProductSettings joins it to the folder that folderFor picks.
const QString kSettingsFileName = QStringLiteral("product.ini");
const int kRestartExitCode = 773;

const QString kCameraImageFileName = QStringLiteral("miservice.ubifs");
const QString kAudioImageSuffix = QStringLiteral("dfu");
const QString kAudioEndpointName = QStringLiteral("Speakerphone");
// One text, command word and arguments together.
const QString kUpgradeStatusResetCommand = QStringLiteral("setenv ota_upgrade_status 0");
const QString kTemporaryImageName = QStringLiteral("file.bin");

const QString kProductResourcesUrl = QStringLiteral("https://www.velquarin.com/resources");
const QString kContactUrl = QStringLiteral("https://www.velquarin.com/contact");
}  // namespace Constants
