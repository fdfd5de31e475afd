/*
 * Keeps the last picture and draws it itself, scaled to the contents rect. The opaque-paint
 * attribute is recomputed on each picture change and each contents-rect change, so the parent is
 * skipped only while the picture and its letterbox fill the whole label.
 */
#include "ui/previewlabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

PreviewLabel::PreviewLabel(QWidget* parent)
    : QLabel(parent)
{
}

void PreviewLabel::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    updateOpaque();
    update();
}

void PreviewLabel::clearPicture()
{
    m_picture = QPixmap();
    updateOpaque();
    update();
}

bool PreviewLabel::paintsWhole() const
{
    return !m_picture.isNull() && contentsRect() == rect();
}

void PreviewLabel::updateOpaque()
{
    setAttribute(Qt::WA_OpaquePaintEvent, paintsWhole());
}

bool PreviewLabel::event(QEvent* event)
{
    // The focus ring's border narrows the contents.
    if (event->type() == QEvent::ContentsRectChange)
        updateOpaque();
    return QLabel::event(event);
}

void PreviewLabel::paintEvent(QPaintEvent* event)
{
    if (m_picture.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    const bool whole = paintsWhole();
    if (!whole)
        QLabel::paintEvent(event);  // the styled background and border
    const QRect contents = contentsRect();
    // A 1280x720 picture in a 640x400 label scales to 640x360 at y 20, leaving 20-pixel strips
    // above and below.
    const QSize size = m_picture.size().scaled(contents.size(), Qt::KeepAspectRatio);
    const QRect placed = QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, size, contents);
    QPainter painter(this);
    if (whole) {
        // The letterbox, if any, in the same paint as the picture.
        const QRegion around = QRegion(rect()).subtracted(placed);
        for (const QRect& strip : around)
            painter.fillRect(strip, palette().window());
    }
    if (size != m_picture.size())
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(placed, m_picture);
}
