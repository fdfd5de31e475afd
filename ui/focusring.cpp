/*
 * A transparent child that tracks the ringed widget's resize and focus events through an event
 * filter, keeping its size and its visibility in step, and paints a rounded outline.
 */
#include "ui/focusring.h"

#include <QEvent>
#include <QPainter>

namespace {
const int kWidth = 3;
const qreal kRadius = 8;
}  // namespace

FocusRing::FocusRing(QWidget* ringed)
    : QWidget(ringed)
{
    setObjectName(ringed->objectName() + QStringLiteral("FocusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(ringed->rect());
    // Starts shown if the widget already has the focus, because no FocusIn will follow.
    setVisible(ringed->hasFocus());
    ringed->installEventFilter(this);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        setGeometry(static_cast<QWidget*>(watched)->rect());
        break;
    case QEvent::FocusIn:
        raise();  // above the icons the widget shows over its picture
        show();
        break;
    case QEvent::FocusOut:
        hide();
        break;
    default:
        break;
    }
    // Only watches: the ringed widget still handles every event.
    return false;
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::WindowText), kWidth));
    painter.setBrush(Qt::NoBrush);
    // The 3-pixel pen is centred on its path, so an inset of 1.5 keeps the whole stroke inside the
    // widget.
    const qreal inset = kWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kRadius, kRadius);
}
