#pragma once

#include <QPoint>

class QMouseEvent;
class QWidget;
class titleBar;

// Moving the frameless window with the mouse: a left press and moves drag
// it (the window system moves it where it offers to); a maximised window
// comes out of its maximised state under the cursor only after enough moves,
// so a click with a little jitter does not restore it.
class WindowDrag
{
public:
    WindowDrag(QWidget& window, titleBar& titleBar);

    void press(const QMouseEvent& event);
    void move(const QMouseEvent& event);
    void release() { m_mousePressed = false; }

private:
    void moveWithCursor(const QPoint& cursor);

    QWidget& m_window;
    titleBar& m_titleBar;
    bool m_mousePressed = false;  // left button went down on the window
    int m_PressedCount = 0;       // moves while pressed on the maximised window
    QPoint m_dragOffset;          // cursor minus window position at the press
    bool m_systemMoveTried = false;  // this drag asked the window system to move the window
};
