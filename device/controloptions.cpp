/*
 * Supplies the rows of the Video page selectors, in English or Chinese, and looks rows up by
 * device value or by position.
 */
#include "device/controloptions.h"

namespace ControlOptions {

OptionTable powerLineFrequency(bool)
{
    // The flag is ignored: both languages show the same labels.
    return {{1, QStringLiteral("50Hz")}, {2, QStringLiteral("60Hz")}};
}

OptionTable trackingMode(bool chinese)
{
    // Both languages list the same values in the same order, so a given item index stands for the
    // same device value in either language.
    if (chinese)
        return {{1, QStringLiteral("自动框选")},
                {2, QStringLiteral("发言人特写")},
                {3, QStringLiteral("演讲者跟踪")},
                {0, QStringLiteral("关闭")}};
    // Off, value 0, comes last, so a row's position is not its device value.
    return {{1, QStringLiteral("Auto Framing")},
            {2, QStringLiteral("Speaker Tracking")},
            {3, QStringLiteral("Presenter Tracking")},
            {0, QStringLiteral("Off")}};
}

OptionTable trackingEffect(bool chinese)
{
    if (chinese)
        return {{1, QStringLiteral("平滑移动")}, {0, QStringLiteral("立即切换")}};
    return {{1, QStringLiteral("Smooth")}, {0, QStringLiteral("Immediate")}};
}

OptionTable trackingSpeed(bool chinese)
{
    if (chinese)
        return {{0, QStringLiteral("较慢")}, {1, QStringLiteral("正常")}, {2, QStringLiteral("较快")}};
    return {{0, QStringLiteral("Slow")}, {1, QStringLiteral("Normal")}, {2, QStringLiteral("Fast")}};
}

OptionTable maximumZoom()
{
    const double factors[] = {1.5, 2, 3, 4, 5, 8};
    OptionTable table;
    for (double factor : factors)
        table.append({qRound(factor * 100), QStringLiteral("%1x").arg(factor)});
    return table;
}

int indexOfValue(const OptionTable& table, int value)
{
    for (int i = 0; i < table.size(); ++i) {
        // If a value repeats, the first row holding it wins.
        if (table.at(i).value == value)
            return i;
    }
    return -1;
}

bool valueAt(const OptionTable& table, int index, int* value)
{
    if (index < 0 || index >= table.size())
        return false;
    *value = table.at(index).value;
    return true;
}

}  // namespace ControlOptions
