#pragma once

#include "device/controloptions.h"
#include "device/settingreadback.h"
#include "platform/standardproperty.h"
#include "platform/videoinput.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// One setting of the Controls and Color Adjustment pages: how the bar is
// asked for it and told it, which values it takes, and the name oriactl and
// the profiles know it by. The window, oriactl and the profiles all read
// and write a bar's settings through this table.
struct BarSetting {
    enum class Kind {
        Vendor,         // an extension-unit command: `set` and `query`
        CameraControl,  // pan, tilt, zoom: a standard property of the camera terminal
        ProcAmp,        // a colour value: a standard property of the processing unit
        ProcAmpAuto,    // that colour's automatic mode (0 or 1)
    };
    QString name;
    Kind kind = Kind::Vendor;
    StandardProperty property = StandardProperty::Pan;  // for every kind but Vendor
    OptionTable choices;  // the words a value may be given as; empty: any integer
    VendorSet set;
    VendorQuery query;
    // The bar restarts to apply it: nothing can be read back or sent after it.
    bool restartsBar = false;
    // The choices as the window's selector shows them, in the interface's
    // language (`choices` are its English words); null for a setting
    // without a selector.
    OptionTable (*labels)(bool chinese) = nullptr;
    // How a write and its read-back are logged: "Set HDR: 1 , query value: 1".
    QByteArray logName;

    // Whether the bar tells a range for it (camera and colour values).
    bool hasRange() const { return kind == Kind::CameraControl || kind == Kind::ProcAmp; }
    VideoPropertyGroup group() const { return standardPropertyIds(property).first; }
    int propertyId() const { return standardPropertyIds(property).second; }
};

// Where a value stands against the setting's range on one bar.
struct RangeCheck {
    enum class Verdict { NoRange, Unreadable, Inside, Outside };
    Verdict verdict = Verdict::NoRange;
    VideoPropertyRange range;

    // A value goes to the bar only inside a range it has told: one it cannot
    // tell is no licence to send anything.
    bool allows() const { return verdict == Verdict::NoRange || verdict == Verdict::Inside; }
};

namespace BarSettings {

const QVector<BarSetting>& all();
// Null for an unknown name.
const BarSetting* find(const QString& name);
// The setting of a standard property (its manual value); null for none.
const BarSetting* ofProperty(StandardProperty property);
QStringList names();

// A value as given on the command line: an integer, or one of the
// setting's words (letter case and blanks ignored). False when neither.
bool parseValue(const BarSetting& setting, const QString& text, int* value);
// The value's word where the setting has one, else the number.
QString valueText(const BarSetting& setting, int value);
// A setting with words takes only their values; any other, any integer
// (its range is the bar's: see checkRange).
bool takesValue(const BarSetting& setting, int value);
// "0 (off), 1 (on)": the values a setting with words takes.
QString choicesText(const BarSetting& setting);

// The value against the range the bar told (nullopt: it told none).
RangeCheck checkRange(const BarSetting& setting, const std::optional<VideoPropertyRange>& range, int value);

}  // namespace BarSettings
