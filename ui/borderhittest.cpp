/*
 * Maps a screen point to the resize zone of a frameless window, and a zone to the Qt edges passed
 * to the window system.
 */
#include "ui/borderhittest.h"

BorderHit borderHitTest(const WindowBorderGeometry& w, int x, int y)
{
    // Each band is half-open and five pixels wide; with left = 100, x from 100 to 104 is on the
    // left side.
    const bool onLeft = x >= w.left && x < w.left + kResizeBorderWidth;
    const bool onRight = x < w.right && x >= w.right - kResizeBorderWidth;
    const bool onTop = y >= w.top && y < w.top + kResizeBorderWidth;
    const bool onBottom = y < w.bottom && y >= w.bottom - kResizeBorderWidth;

    // Later assignments win, so a corner overrides the side it lies on.
    BorderHit hit = BorderHit::None;
    // A side counts only when the window can change size along that axis; otherwise the point
    // stays None there.
    if (w.resizableHorizontally) {
        if (onLeft)
            hit = BorderHit::Left;
        if (onRight)
            hit = BorderHit::Right;
    }
    if (w.resizableVertically) {
        if (onBottom)
            hit = BorderHit::Bottom;
        if (onTop)
            hit = BorderHit::Top;
    }
    // Corners need both axes resizable; a point in both bands, e.g. onLeft and onTop, becomes
    // TopLeft.
    if (w.resizableHorizontally && w.resizableVertically) {
        if (onLeft && onBottom)
            hit = BorderHit::BottomLeft;
        if (onRight && onBottom)
            hit = BorderHit::BottomRight;
        if (onLeft && onTop)
            hit = BorderHit::TopLeft;
        if (onRight && onTop)
            hit = BorderHit::TopRight;
    }
    return hit;
}

Qt::Edges edgesForBorderHit(BorderHit hit)
{
    switch (hit) {
    case BorderHit::Left: return Qt::LeftEdge;
    case BorderHit::Right: return Qt::RightEdge;
    case BorderHit::Top: return Qt::TopEdge;
    case BorderHit::Bottom: return Qt::BottomEdge;
    case BorderHit::TopLeft: return Qt::TopEdge | Qt::LeftEdge;
    case BorderHit::TopRight: return Qt::TopEdge | Qt::RightEdge;
    case BorderHit::BottomLeft: return Qt::BottomEdge | Qt::LeftEdge;
    case BorderHit::BottomRight: return Qt::BottomEdge | Qt::RightEdge;
    case BorderHit::None: break;
    }
    // None and any unlisted value give empty edges, so no resize starts.
    return {};
}
