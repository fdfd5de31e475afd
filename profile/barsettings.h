#pragma once

#include "device/controloptions.h"
#include "device/settingreadback.h"

#include <QString>
#include <QVector>

// The settings of the Controls and Color Adjustment pages as oriactl names
// them, in the order `show` prints them.
struct BarSetting {
    enum class Kind {
        Vendor,         // an extension-unit command: `set` and `query`
        CameraControl,  // pan, tilt, zoom: `propertyId` of the camera terminal
        ProcAmp,        // a colour value: `propertyId` of the processing unit
        ProcAmpAuto,    // that colour's automatic mode (0 or 1)
    };
    QString name;
    Kind kind = Kind::Vendor;
    int propertyId = 0;
    OptionTable choices;  // the words a value may be given as; empty: any integer
    VendorSet set;
    VendorQuery query;
    // The bar restarts to apply it: nothing can be read back or sent after it.
    bool restartsBar = false;
};

namespace BarSettings {

const QVector<BarSetting>& all();
// Null for an unknown name.
const BarSetting* find(const QString& name);
QStringList names();

// A value as given on the command line: an integer, or one of the
// setting's words (letter case and blanks ignored). False when neither.
bool parseValue(const BarSetting& setting, const QString& text, int* value);
// The value's word where the setting has one, else the number.
QString valueText(const BarSetting& setting, int value);

}  // namespace BarSettings
