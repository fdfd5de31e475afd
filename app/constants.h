#pragma once

#include <QString>

// Texts and numbers that several parts of the program share, defined once.
namespace Constants {
extern const QString kSettingsFileName;  // "product.ini", beside the executable
extern const int kRestartExitCode;       // event-loop exit code that asks for a restart

extern const QString kCameraImageFileName;        // camera image inside an upgrade package
extern const QString kAudioImageSuffix;           // suffix of the audio-module image
extern const QString kAudioEndpointName;          // name of the bar's audio endpoint
extern const QString kUpgradeStatusResetCommand;  // sent before the upgrade script runs
extern const QString kTemporaryImageName;         // scratch file of the audio-module transfer

extern const QString kProductResourcesUrl;  // maker's product-resources page (guides, firmware)
extern const QString kContactUrl;           // maker's contact page
}  // namespace Constants
