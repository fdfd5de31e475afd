#pragma once

#include "ui/arrowstyles.h"

class QPushButton;
class QWidget;

// The Video page's pan and tilt arrows. They are usable only while the
// picture is zoomed in beyond 1.0x; usable, each shows its image of the
// current theme, or its disabled image at its axis's limit; unusable, all
// four show their disabled images and ignore clicks. Holding an arrow keeps
// moving the camera.
class DirectionPad
{
public:
    struct Arrows
    {
        QPushButton* up;
        QPushButton* down;
        QPushButton* left;
        QPushButton* right;
        QWidget* pad;  // behind the arrows: its tool tip says how they work
    };
    explicit DirectionPad(const Arrows& arrows);

    // `enable`: the page's controls are enabled.
    void setArrowsEnabled(bool enable, int zoom);
    void setDarkTheme(bool dark);
    void updatePanArrows(int pan);
    void updateTiltArrows(int tilt);

private:
    void showAxis(QPushButton* low, ArrowStyles::Arrow lowArrow, QPushButton* high, ArrowStyles::Arrow highArrow,
                  int value);
    // At the cached position, or all disabled.
    void showArrows();
    void disableAllArrows();

    Arrows m_arrows;
    bool m_dark = false;  // the theme last applied
    bool m_usable = false;
};
