/*
 * Lets a frameless window be resized from its borders. An event filter on the platform window sets
 * the resize cursor while the mouse is over a border. A left press there asks the platform for a
 * system resize; if the platform refuses, the filter follows the drag itself, applying
 * resizedGeometry to the starting geometry until the left button is released.
 */
#include "ui/frameresizer.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "ui/borderhittest.h"
#include "ui/mouseposition.h"

QRect resizedGeometry(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum,
                      const QSize& maximum)
{
    QRect r = start;
    // Moving the left or top edge keeps the opposite edge fixed. For example, left 100 and width
    // 400 (right 499) with a drag of -50 give width 450 and left 499 + 1 - 450 = 50. Left wins
    // over right and top over bottom.
    if (edges & Qt::LeftEdge) {
        const int width = qBound(minimum.width(), start.width() - delta.x(), maximum.width());
        r.setLeft(start.right() + 1 - width);
    } else if (edges & Qt::RightEdge) {
        r.setWidth(qBound(minimum.width(), start.width() + delta.x(), maximum.width()));
    }
    if (edges & Qt::TopEdge) {
        const int height = qBound(minimum.height(), start.height() - delta.y(), maximum.height());
        r.setTop(start.bottom() + 1 - height);
    } else if (edges & Qt::BottomEdge) {
        r.setHeight(qBound(minimum.height(), start.height() + delta.y(), maximum.height()));
    }
    return r;
}

namespace {

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top-left and bottom-right get the backslash-shaped cursor; the other two corners get the
        // slash-shaped one.
        const bool falling = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

}  // namespace

FrameResizer::FrameResizer(QWidget* window) : QObject(window), m_window(window)
{
    m_window->winId();  // the platform window must exist to watch it
    m_window->windowHandle()->installEventFilter(this);
}

Qt::Edges FrameResizer::edgesUnder(const QPoint& globalPos) const
{
    // A maximized or full-screen window has no border to drag.
    if (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return {};
    const QRect frame = m_window->frameGeometry();
    // Right and bottom are one pixel past the frame, and each flag is true only when that axis's
    // minimum and maximum sizes differ.
    const WindowBorderGeometry geometry{frame.left(),
                                        frame.top(),
                                        frame.left() + frame.width(),
                                        frame.top() + frame.height(),
                                        m_window->minimumWidth() != m_window->maximumWidth(),
                                        m_window->minimumHeight() != m_window->maximumHeight()};
    return edgesForBorderHit(borderHitTest(geometry, globalPos.x(), globalPos.y()));
}

void FrameResizer::showCursorFor(Qt::Edges edges)
{
    QWindow* handle = m_window->windowHandle();
    if (edges) {
        handle->setCursor(cursorFor(edges));
        m_cursorOverridden = true;
    } else if (m_cursorOverridden) {
        handle->unsetCursor();
        m_cursorOverridden = false;
    }
}

bool FrameResizer::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return QObject::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);

    if (m_dragEdges) {
        if (type == QEvent::MouseMove) {
            m_window->setGeometry(resizedGeometry(m_startGeometry, m_dragEdges, globalMousePosition(*mouse) - m_dragStart,
                                                  m_window->minimumSize(), m_window->maximumSize()));
        } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            m_dragEdges = {};
        }
        // During a manual drag every mouse event is consumed, so the window's contents see none of
        // them.
        return true;
    }

    const Qt::Edges edges = edgesUnder(globalMousePosition(*mouse));
    if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
        showCursorFor(edges);
        return false;
    }
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && edges) {
        // When the system resize starts, the platform runs the resize and this filter does nothing
        // more.
        if (!m_window->windowHandle()->startSystemResize(edges)) {
            m_dragEdges = edges;
            m_dragStart = globalMousePosition(*mouse);
            m_startGeometry = m_window->geometry();
        }
        // The press is consumed either way, so a press on a border never reaches the contents.
        return true;
    }
    return false;
}
