#include "ui/frameresizer.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "ui/borderhittest.h"

namespace {

Qt::CursorShape cursorFor(BorderHit hit)
{
    switch (hit) {
    case BorderHit::Left:
    case BorderHit::Right: return Qt::SizeHorCursor;
    case BorderHit::Top:
    case BorderHit::Bottom: return Qt::SizeVerCursor;
    case BorderHit::TopLeft:
    case BorderHit::BottomRight: return Qt::SizeFDiagCursor;
    case BorderHit::TopRight:
    case BorderHit::BottomLeft: return Qt::SizeBDiagCursor;
    case BorderHit::None: break;
    }
    return Qt::ArrowCursor;
}

}  // namespace

FrameResizer::FrameResizer(QWidget* window) : QObject(window), m_window(window)
{
    m_window->winId();  // the platform window must exist to watch it
    m_window->windowHandle()->installEventFilter(this);
}

bool FrameResizer::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress)
        return QObject::eventFilter(watched, event);

    auto* mouse = static_cast<QMouseEvent*>(event);
    BorderHit hit = BorderHit::None;
    if (!(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        const QRect frame = m_window->frameGeometry();
        const WindowBorderGeometry geometry{frame.left(),
                                            frame.top(),
                                            frame.left() + frame.width(),
                                            frame.top() + frame.height(),
                                            m_window->minimumWidth() != m_window->maximumWidth(),
                                            m_window->minimumHeight() != m_window->maximumHeight()};
        hit = borderHitTest(geometry, mouse->globalPos().x(), mouse->globalPos().y());
    }

    QWindow* handle = m_window->windowHandle();
    if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
        if (hit != BorderHit::None) {
            handle->setCursor(cursorFor(hit));
            m_cursorOverridden = true;
        } else if (m_cursorOverridden) {
            handle->unsetCursor();
            m_cursorOverridden = false;
        }
        return false;
    }
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && hit != BorderHit::None) {
        handle->startSystemResize(edgesForBorderHit(hit));
        return true;
    }
    return false;
}
