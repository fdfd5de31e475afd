/*
 * Backs the show and set commands. set works in three passes. First it parses names and values
 * without the device. Then it opens the bar and checks each value against the bar's range. Only
 * then does it send each value in order and read it back. So a wrong name, value or range stops
 * the command before anything is sent.
 */
#include "cli/settingcommands.h"

#include "cli/commandcontext.h"
#include "cli/oriactllanguage.h"
#include "device/bar.h"
#include "device/barsettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPair>
#include <QTextStream>
#include <QVector>

namespace {

// Why the bar would not take the value (a usage error), or empty.
QString valueProblem(const BarSetting& setting, int value, const RangeCheck& check)
{
    // The choice check runs first, so a value that is not among the setting's accepted values is
    // reported as that, before any range is looked at.
    if (!BarSettings::takesValue(setting, value))
        return oriactlText("%1 takes one of %2, not %3").arg(setting.name, BarSettings::choicesText(setting)).arg(value);
    // Other verdicts give no text here; setCommand then decides by check.allows().
    if (check.verdict == RangeCheck::Verdict::Outside)
        return oriactlText("%1 takes %2 to %3 on this bar, not %4")
            .arg(setting.name)
            .arg(check.range.minimum)
            .arg(check.range.maximum)
            .arg(value);
    return QString();
}

}  // namespace

int showCommand(const CommandContext& context, const ListedBar& bar)
{
    Bar open(context.platform);
    if (const int status = context.open(open, bar))
        return status;
    QJsonObject object;
    for (const BarSetting& setting : BarSettings::all()) {
        int value = 0;
        // show stops at the first unreadable setting. In text mode the lines already printed stay;
        // in JSON mode nothing is printed.
        if (!open.read(setting, &value))
            return context.fail(bar, oriactlText("cannot read %1").arg(setting.name));
        object.insert(setting.name, value);
        if (!context.json)
            context.out << setting.name << ": " << BarSettings::valueText(setting, value) << "\n";
    }
    if (context.json)
        context.out << QJsonDocument(object).toJson(QJsonDocument::Indented);
    return ExitStatus::Done;
}

int setCommand(const CommandContext& context, const ListedBar& bar, const QStringList& pairs)
{
    // Every pair is checked before the first one is sent.
    QVector<QPair<const BarSetting*, int>> changes;
    // Words are taken two at a time. A trailing name without a value is dropped by the i + 1
    // bound; for example, "a 1 b" yields one change.
    for (int i = 0; i + 1 < pairs.size(); i += 2) {
        const BarSetting* setting = BarSettings::find(pairs[i]);
        if (!setting)
            return context.usage(oriactlText("unknown setting \"%1\"").arg(pairs[i]));
        int value = 0;
        if (!BarSettings::parseValue(*setting, pairs[i + 1], &value))
            return context.usage(oriactlText("\"%1\" is not a value of %2").arg(pairs[i + 1], setting->name));
        // i + 2 < size means more words follow. With four words, a restarting setting at index 0
        // is refused and at index 2 is accepted.
        if (setting->restartsBar && i + 2 < pairs.size())
            return context.usage(oriactlText("%1 restarts the bar, so it comes last").arg(setting->name));
        changes.append({setting, value});
    }
    Bar open(context.platform);
    if (const int status = context.open(open, bar))
        return status;
    // Nothing is sent unless the bar takes every value.
    for (const auto& change : changes) {
        const RangeCheck check = open.checkRange(*change.first, change.second);
        const QString problem = valueProblem(*change.first, change.second, check);
        if (!problem.isEmpty())
            return context.usage(problem);
        // A range that passed valueProblem but does not allow the value is a device failure, not a
        // usage error.
        if (!check.allows())
            return context.fail(bar,
                                oriactlText("cannot read the range of %1, nothing was sent").arg(change.first->name));
    }
    for (const auto& change : changes) {
        const BarSetting& setting = *change.first;
        const SettingReadBack result = open.apply(setting, change.second);
        if (!result.sent)
            return context.fail(bar, oriactlText("the bar refused %1 %2").arg(setting.name).arg(change.second));
        if (setting.restartsBar) {
            context.out << oriactlText("The bar restarts to apply %1.").arg(setting.name) << "\n";
            // The bar is restarting, so no read-back is attempted; the earlier check guarantees no
            // change follows it.
            break;
        }
        if (!result.read)
            return context.fail(bar, oriactlText("cannot read back %1").arg(setting.name));
        // A different read-back fails the command even though the value was already sent, and
        // later changes are not sent.
        if (result.value != change.second)
            return context.fail(
                bar, oriactlText("%1 set to %2 reads back %3").arg(setting.name).arg(change.second).arg(result.value));
    }
    return ExitStatus::Done;
}
