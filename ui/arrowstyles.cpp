/*
 * Builds direction-pad arrow style sheets from per-theme image resources and decides when an arrow
 * sits at its axis limit.
 */
#include "ui/arrowstyles.h"

#include "device/videopagerules.h"

namespace ArrowStyles {

namespace {
QString name(Arrow arrow)
{
    switch (arrow) {
    case Arrow::Left: return QStringLiteral("left");
    case Arrow::Right: return QStringLiteral("right");
    case Arrow::Up: return QStringLiteral("up");
    case Arrow::Down: return QStringLiteral("down");
    }
    // Reached only for a value outside the four arrows; the image path then has an empty name.
    return QString();
}

QString borderImage(const QString& file)
{
    // E.g. "x.png" gives "border-image:url(x.png) center no-repeat;".
    return QStringLiteral("border-image:url(%1) center no-repeat;").arg(file);
}
}  // namespace

QString normal(Arrow arrow, bool dark)
{
    if (dark)
        return borderImage(QStringLiteral(":/qss/dark/icon-arrow-%1-dark.png").arg(name(arrow)));
    return borderImage(QStringLiteral(":/qss/light/icon-arrow-%1.png").arg(name(arrow)));
}

QString disabled(Arrow arrow, bool dark)
{
    const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    // No hover disc: an arrow at its limit must not look clickable.
    return borderImage(QStringLiteral(":/qss/%1/icon-arrow-%2-disable.png").arg(theme, name(arrow))) +
           QStringLiteral("background:transparent;");
}

bool atLimit(Arrow arrow, int axisValue)
{
    const int limit = VideoPageRules::kAxisLimit;
    switch (arrow) {
    case Arrow::Left:
    // Limits are inclusive: with a limit of 30, Left is at its limit at -30 or below, but not at
    // -29.
    case Arrow::Down: return axisValue <= -limit;
    case Arrow::Right:
    case Arrow::Up: return axisValue >= limit;
    }
    return false;
}

}  // namespace ArrowStyles
