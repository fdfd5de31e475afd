/*
 * Builds the one settings table and answers lookups and value conversions over it. The table is
 * made once, on the first call to all, in a function-local static. The pointers that find and
 * ofProperty return therefore stay valid for the rest of the run. Vendor rows carry set and query
 * callables with on/off or selector words. Property rows carry a StandardProperty, plus on/off
 * words for automatic mode. Text values are matched against those words ignoring case, blanks and
 * hyphens, and checkRange turns a range read from the bar into a verdict.
 */
#include "device/barsettings.h"

namespace BarSettings {

namespace {

OptionTable onOff()
{
    // Value 0 is off and 1 is on; these words are also what parseValue accepts from the command
    // line.
    return {{0, QStringLiteral("off")}, {1, QStringLiteral("on")}};
}

// An on/off vendor setting (a button of the window).
BarSetting vendor(const char* name, const char* logName, VendorSet set, VendorQuery query)
{
    BarSetting setting;
    setting.name = QLatin1String(name);
    setting.choices = onOff();
    setting.set = std::move(set);
    setting.query = std::move(query);
    setting.logName = logName;
    return setting;
}

// A vendor setting with a selector of the window.
BarSetting selector(const char* name, const char* logName, OptionTable (*labels)(bool chinese), VendorSet set,
                    VendorQuery query)
{
    BarSetting setting = vendor(name, logName, std::move(set), std::move(query));
    // choices always hold the English labels, so command-line words do not depend on the interface
    // language; labels is kept so the translated selector can be built from it.
    setting.choices = labels(false);
    setting.labels = labels;
    return setting;
}

BarSetting property(const char* name, BarSetting::Kind kind, StandardProperty id)
{
    BarSetting setting;
    setting.name = QLatin1String(name);
    setting.kind = kind;
    setting.property = id;
    // Only automatic-mode rows get on/off words. Plain camera and colour rows keep empty choices
    // and so accept any integer.
    if (kind == BarSetting::Kind::ProcAmpAuto)
        setting.choices = onOff();
    // For example, the name brightness gives the log prefix "Set brightness:".
    setting.logName = "Set " + QByteArray(name) + ":";
    return setting;
}

// The window's selectors speak the interface language; the command line
// takes their English words.
QVector<BarSetting> buildTable()
{
    using Kind = BarSetting::Kind;
    // Adapts QueryTrackingEffect's unsigned out-parameter to an int out-parameter, passing through
    // whether the read succeeded.
    const auto queryEffect = [](UVCExtensionUnit& uvc, int& value) {
        unsigned effect = 0;
        const bool read = uvc.QueryTrackingEffect(effect);
        value = int(effect);
        return read;
    };
    BarSetting hdMode = vendor("hd", "Set hd:", &UVCExtensionUnit::SetHdMode, &UVCExtensionUnit::QueryHdMode);
    // HD mode is the only row flagged restartsBar, so apply sends it without reading it back.
    hdMode.restartsBar = true;
    return {
        selector("tracking-mode", "Set tracking mode:", ControlOptions::trackingMode,
                 &UVCExtensionUnit::SetTrackingMode, &UVCExtensionUnit::QueryTrackingMode),
        selector("tracking-effect", "Set tracking effect:", ControlOptions::trackingEffect,
                 &UVCExtensionUnit::SetTrackingEffect, queryEffect),
        selector("tracking-speed", "Set tracking speed:", ControlOptions::trackingSpeed,
                 &UVCExtensionUnit::SetTrackingSpeed, &UVCExtensionUnit::QueryTrackingSpeed),
        property("pan", Kind::CameraControl, StandardProperty::Pan),
        property("tilt", Kind::CameraControl, StandardProperty::Tilt),
        property("zoom", Kind::CameraControl, StandardProperty::Zoom),
        vendor("mirror", "Set mirror:", &UVCExtensionUnit::SetMirror, &UVCExtensionUnit::QueryMirror),
        selector("anti-flicker", "Set Flicker:", ControlOptions::powerLineFrequency,
                 &UVCExtensionUnit::SetAntiFlicker, &UVCExtensionUnit::QueryAntiFlicker),
        vendor("hdr", "Set HDR:", &UVCExtensionUnit::SetHdr, &UVCExtensionUnit::QueryHdr),
        hdMode,
        property("brightness", Kind::ProcAmp, StandardProperty::Brightness),
        property("brightness-auto", Kind::ProcAmpAuto, StandardProperty::Brightness),
        property("contrast", Kind::ProcAmp, StandardProperty::Contrast),
        property("contrast-auto", Kind::ProcAmpAuto, StandardProperty::Contrast),
        property("hue", Kind::ProcAmp, StandardProperty::Hue),
        property("hue-auto", Kind::ProcAmpAuto, StandardProperty::Hue),
        property("saturation", Kind::ProcAmp, StandardProperty::Saturation),
        property("saturation-auto", Kind::ProcAmpAuto, StandardProperty::Saturation),
        property("sharpness", Kind::ProcAmp, StandardProperty::Sharpness),
        property("sharpness-auto", Kind::ProcAmpAuto, StandardProperty::Sharpness),
    };
}

QString wordKey(const QString& text)
{
    // For example, "Auto Framing", "auto-framing" and "AUTOFRAMING" all give "autoframing".
    return text.toLower().remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
}

}  // namespace

const QVector<BarSetting>& all()
{
    // The static is built once, even with concurrent first calls, and the vector is never changed
    // afterwards, so element addresses stay stable.
    static const QVector<BarSetting> table = buildTable();
    return table;
}

const BarSetting* find(const QString& name)
{
    for (const BarSetting& setting : all()) {
        // Names match exactly and case-sensitively; the first matching row wins.
        if (setting.name == name)
            return &setting;
    }
    return nullptr;
}

const BarSetting* ofProperty(StandardProperty property)
{
    for (const BarSetting& setting : all()) {
        // Vendor rows are skipped because their property field is left at the default Pan.
        // ProcAmpAuto rows are skipped so that a colour yields its manual row, not its automatic
        // twin.
        if (setting.kind != BarSetting::Kind::Vendor && setting.kind != BarSetting::Kind::ProcAmpAuto
            && setting.property == property)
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
    bool isNumber = false;
    // A number is accepted as it is, without checking it against the choices; takesValue and
    // checkRange judge it afterwards.
    const int number = text.toInt(&isNumber);
    if (isNumber) {
        *value = number;
        return true;
    }
    // Words are tried in row order; text matching no word makes the parse fail.
    for (const ControlOption& choice : setting.choices) {
        if (wordKey(choice.label) == wordKey(text)) {
            *value = choice.value;
            return true;
        }
    }
    return false;
}

QString valueText(const BarSetting& setting, int value)
{
    const int row = ControlOptions::indexOfValue(setting.choices, value);
    // For example, anti-flicker 2 gives "60Hz". A value outside the choices, or any value of a
    // setting without choices, prints as its number.
    return row >= 0 ? setting.choices[row].label : QString::number(value);
}

bool takesValue(const BarSetting& setting, int value)
{
    // Empty choices let any integer pass here; only the bar's range then limits it.
    return setting.choices.isEmpty() || ControlOptions::indexOfValue(setting.choices, value) >= 0;
}

QString choicesText(const BarSetting& setting)
{
    QStringList values;
    for (const ControlOption& choice : setting.choices)
        values.append(QStringLiteral("%1 (%2)").arg(choice.value).arg(choice.label));
    return values.join(QStringLiteral(", "));
}

RangeCheck checkRange(const BarSetting& setting, const std::optional<VideoPropertyRange>& range, int value)
{
    RangeCheck check;
    // Vendor and automatic-mode settings get NoRange, which allows any value.
    if (!setting.hasRange())
        return check;
    if (!range) {
        check.verdict = RangeCheck::Verdict::Unreadable;
        return check;
    }
    check.range = *range;
    // Both bounds are inclusive: with range 0..100, 100 is Inside and 101 is Outside.
    check.verdict = value < range->minimum || value > range->maximum ? RangeCheck::Verdict::Outside
                                                                     : RangeCheck::Verdict::Inside;
    return check;
}

}  // namespace BarSettings
