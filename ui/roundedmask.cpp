/*
 * Paints a rounded rectangle into a one-bit mask of the widget's size and sets it, so only the
 * painted pixels show.
 */
#include "ui/roundedmask.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

void applyRoundedMask(QWidget* widget)
{
    const int w = widget->width();
    const int h = widget->height();
    QBitmap mask(widget->size());
    mask.fill(Qt::color0);

    QPainterPath path;
    // The path runs counter-clockwise from the top edge; each arcTo sweeps 90 degrees inside a
    // 20-pixel box at its corner, giving a radius of 10.
    path.moveTo(10, 0);
    path.arcTo(0, 0, 20, 20, 90, 90);
    path.lineTo(0, h - 10);
    path.arcTo(0, h - 20, 20, 20, 180, 90);
    path.lineTo(w - 10, h);
    path.arcTo(w - 20, h - 20, 20, 20, 270, 90);
    path.lineTo(w, 10);
    path.arcTo(w - 20, 0, 20, 20, 0, 90);
    path.closeSubpath();

    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::color1);
    painter.setBrush(Qt::color1);
    painter.drawPath(path);
    painter.end();
    widget->setMask(mask);
}
