#pragma once

#include <Qt>

// Which part of a frameless window's 5-pixel border a point lies on. The
// values are those of the Windows hit-test codes the frame rule was first
// written for, so logs read the same on every platform.
enum class BorderHit {
    None = 0,
    Left = 10,
    Right = 11,
    Top = 12,
    TopLeft = 13,
    TopRight = 14,
    Bottom = 15,
    BottomLeft = 16,
    BottomRight = 17,
};

struct WindowBorderGeometry {
    int left;    // window rectangle, screen coordinates;
    int top;     // right and bottom lie one past the last pixel
    int right;
    int bottom;
    bool resizableHorizontally;  // minimum and maximum width differ
    bool resizableVertically;    // minimum and maximum height differ
};

constexpr int kResizeBorderWidth = 5;

// The resize area under the screen point (x, y): sides first, then corners,
// each only where the window can change size in that direction.
BorderHit borderHitTest(const WindowBorderGeometry& window, int x, int y);

// The edges to hand to the window system for an interactive resize.
Qt::Edges edgesForBorderHit(BorderHit hit);
