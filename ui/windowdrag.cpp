#include "ui/windowdrag.h"

#include <QDebug>
#include <QWidget>
#include <QWindow>

#include "ui/mouseposition.h"
#include "ui/titlebar.h"

namespace {

// Moves while pressed on the maximised window before it comes out of the
// maximised state.
const int kMovesBeforeRestore = 14;

}  // namespace

WindowDrag::WindowDrag(QWidget& window, titleBar& titleBar) : m_window(window), m_titleBar(titleBar) {}

void WindowDrag::press(const QMouseEvent& event)
{
    m_mousePressed = event.button() == Qt::LeftButton;
    // Every drag of the maximised window gets the full threshold, not only
    // the first one after start.
    m_PressedCount = 0;
    m_systemMoveTried = false;
    qDebug() << "mousePressEvent::m_mousePressed->" << m_mousePressed;
    m_dragOffset = globalMousePosition(event) - m_window.pos();
}

void WindowDrag::move(const QMouseEvent& event)
{
    if (!m_mousePressed)
        return;
    const QPoint cursor = globalMousePosition(event);
    if (!m_window.isMaximized()) {
        moveWithCursor(cursor);
        return;
    }
    ++m_PressedCount;
    qDebug() << "mouseMoveEvent::m_PressedCount->" << m_PressedCount;
    if (m_PressedCount <= kMovesBeforeRestore)
        return;
    // Come out of the maximised state under the cursor, at the same
    // relative horizontal position.
    m_titleBar.setMaximizeIcon(false);
    QRect restored = m_window.normalGeometry();
    const int scaledOffsetX = m_dragOffset.x() * restored.width() / m_window.width();
    restored.moveTopLeft(QPoint(cursor.x() - scaledOffsetX, cursor.y() - m_dragOffset.y()));
    m_window.showNormal();
    m_window.setGeometry(restored);
    m_dragOffset.setX(scaledOffsetX);
}

// The window system moves the window where it offers to (X11 and Wayland,
// whose compositors ignore a window that moves itself); elsewhere the
// window follows the cursor on its own.
void WindowDrag::moveWithCursor(const QPoint& cursor)
{
    if (!m_systemMoveTried) {
        m_systemMoveTried = true;
        QWindow* handle = m_window.windowHandle();
        if (handle && handle->startSystemMove()) {
            qDebug() << "Title bar drag: the window system moves the window.";
            m_mousePressed = false;  // the window system has the pointer until the button is up
            return;
        }
        qDebug() << "Title bar drag: no system move offered, the window moves itself.";
    }
    m_window.move(cursor - m_dragOffset);
}
