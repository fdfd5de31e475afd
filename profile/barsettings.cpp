/*
 * Holds the table of settings oriactl knows, built once on first use, and converts command-line
 * values to numbers and back. Vendor settings carry the extension unit's set and query callables.
 * Camera and colour settings carry a property id and, for the automatic modes, the words off and
 * on.
 */
#include "profile/barsettings.h"

#include "device/videopagerules.h"

namespace BarSettings {

namespace {

// The order fixes the processing-unit property ids given to property(): brightness is 0 and
// sharpness is 4.
enum ColourProperty { kBrightness, kContrast, kHue, kSaturation, kSharpness };

OptionTable onOff()
{
    return {{0, QStringLiteral("off")}, {1, QStringLiteral("on")}};
}

BarSetting vendor(const char* name, OptionTable choices, VendorSet set, VendorQuery query)
{
    return {QLatin1String(name), BarSetting::Kind::Vendor, 0, std::move(choices), std::move(set), std::move(query)};
}

BarSetting property(const char* name, BarSetting::Kind kind, int id)
{
    // Only the automatic modes get words; the other property settings take any integer.
    return {QLatin1String(name), kind, id, kind == BarSetting::Kind::ProcAmpAuto ? onOff() : OptionTable{}, {}, {}};
}

// The window's selectors speak the interface language; the command line
// takes their English words.
QVector<BarSetting> buildTable()
{
    using Kind = BarSetting::Kind;
    // QueryTrackingEffect reads into an unsigned value, so this adapter converts it to the int
    // that a VendorQuery fills, and passes on whether the read succeeded.
    const auto queryEffect = [](UVCExtensionUnit& uvc, int& value) {
        unsigned effect = 0;
        const bool read = uvc.QueryTrackingEffect(effect);
        value = int(effect);
        return read;
    };
    BarSetting hdMode = vendor("hd", onOff(), &UVCExtensionUnit::SetHdMode, &UVCExtensionUnit::QueryHdMode);
    // hd is the only setting marked as restarting the bar.
    hdMode.restartsBar = true;
    return {
        vendor("tracking-mode", ControlOptions::trackingMode(false), &UVCExtensionUnit::SetTrackingMode,
               &UVCExtensionUnit::QueryTrackingMode),
        vendor("tracking-effect", ControlOptions::trackingEffect(false), &UVCExtensionUnit::SetTrackingEffect,
               queryEffect),
        vendor("tracking-speed", ControlOptions::trackingSpeed(false), &UVCExtensionUnit::SetTrackingSpeed,
               &UVCExtensionUnit::QueryTrackingSpeed),
        property("pan", Kind::CameraControl, VideoPageRules::kPan),
        property("tilt", Kind::CameraControl, VideoPageRules::kTilt),
        property("zoom", Kind::CameraControl, VideoPageRules::kZoom),
        vendor("mirror", onOff(), &UVCExtensionUnit::SetMirror, &UVCExtensionUnit::QueryMirror),
        vendor("anti-flicker", ControlOptions::powerLineFrequency(false), &UVCExtensionUnit::SetAntiFlicker,
               &UVCExtensionUnit::QueryAntiFlicker),
        vendor("hdr", onOff(), &UVCExtensionUnit::SetHdr, &UVCExtensionUnit::QueryHdr),
        hdMode,
        property("brightness", Kind::ProcAmp, kBrightness),
        property("brightness-auto", Kind::ProcAmpAuto, kBrightness),
        property("contrast", Kind::ProcAmp, kContrast),
        property("contrast-auto", Kind::ProcAmpAuto, kContrast),
        property("hue", Kind::ProcAmp, kHue),
        property("hue-auto", Kind::ProcAmpAuto, kHue),
        property("saturation", Kind::ProcAmp, kSaturation),
        property("saturation-auto", Kind::ProcAmpAuto, kSaturation),
        property("sharpness", Kind::ProcAmp, kSharpness),
        property("sharpness-auto", Kind::ProcAmpAuto, kSharpness),
    };
}

// Makes words compare loosely: "Power Line", "power-line" and "powerline" all reduce to
// "powerline".
QString wordKey(const QString& text)
{
    return text.toLower().remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
}

}  // namespace

const QVector<BarSetting>& all()
{
    // A function-local static is built on the first call, and the language makes that
    // initialisation thread-safe. Pointers that find returns stay valid for the program's life.
    static const QVector<BarSetting> table = buildTable();
    return table;
}

const BarSetting* find(const QString& name)
{
    for (const BarSetting& setting : all()) {
        if (setting.name == name)
            return &setting;
    }
    return nullptr;
}

QStringList names()
{
    QStringList list;
    for (const BarSetting& setting : all())
        list.append(setting.name);
    return list;
}

bool parseValue(const BarSetting& setting, const QString& text, int* value)
{
    // An integer always wins, so "1" gives 1 even for a setting with words, and the number is not
    // checked against the choices here.
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    if (isNumber) {
        *value = number;
        return true;
    }
    for (const ControlOption& choice : setting.choices) {
        if (wordKey(choice.label) == wordKey(text)) {
            *value = choice.value;
            return true;
        }
    }
    return false;
}

// A value with no word, or a setting without choices, prints as a decimal number.
QString valueText(const BarSetting& setting, int value)
{
    const int row = ControlOptions::indexOfValue(setting.choices, value);
    return row >= 0 ? setting.choices[row].label : QString::number(value);
}

}  // namespace BarSettings
