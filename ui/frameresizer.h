#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QMouseEvent;
class QWidget;

// The geometry after dragging the given edges of `start` by `delta`, kept
// within the minimum and maximum size; the opposite edges stay put.
QRect resizedGeometry(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum,
                      const QSize& maximum);

// Gives a frameless top-level window resize borders: over the 5-pixel border
// the cursor shows the resize shape, and a left press there hands the resize
// to the window system, or, where it cannot take it, resizes the window as
// the mouse moves. Elsewhere the window's own widgets get the mouse.
class FrameResizer : public QObject
{
    Q_OBJECT

public:
    explicit FrameResizer(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Qt::Edges edgesUnder(const QPoint& globalPos) const;
    void showCursorFor(Qt::Edges edges);

    QWidget* m_window;
    bool m_cursorOverridden = false;
    // A resize the program drives itself: the edges, where it began.
    Qt::Edges m_dragEdges;
    QPoint m_dragStart;
    QRect m_startGeometry;
};
