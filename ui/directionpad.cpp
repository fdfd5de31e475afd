/*
 * Sets the Video page's four pan and tilt arrows from the enabled state, the zoom, the theme and
 * the cached pan and tilt values. setArrowsEnabled decides whether the arrows are usable and
 * enables or disables all four; showArrows then styles each axis by its position or greys every
 * arrow, and setDarkTheme runs it again so the images follow the theme.
 */
#include "ui/directionpad.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPushButton>

#include <utility>

#include "device/camerapropertycache.h"
#include "device/videopagerules.h"

using ArrowStyles::Arrow;

DirectionPad::DirectionPad(const Arrows& arrows)
    : m_arrows(arrows)
{
    // Holding a button repeats its clicks, so the camera keeps moving.
    for (QPushButton* arrow : {arrows.up, arrows.down, arrows.left, arrows.right})
        arrow->setAutoRepeat(true);
}

void DirectionPad::setArrowsEnabled(bool enable, int zoom)
{
    m_usable = VideoPageRules::arrowsUsable(enable, zoom);
    qDebug() << "m_bControlsEnable:" << m_usable;
    if (m_usable)
        m_arrows.pad->setCursor(Qt::ArrowCursor);
    showArrows();
    for (QPushButton* arrow : {m_arrows.up, m_arrows.down, m_arrows.left, m_arrows.right})
        arrow->setEnabled(m_usable);
    // Grey arrows of an open camera at 1.0x ignore clicks: the pad says why.
    m_arrows.pad->setToolTip(
        enable && !m_usable
            ? QCoreApplication::translate("MainWindow", "Pan and tilt work once the camera is zoomed in.")
            : QCoreApplication::translate("MainWindow", "Pan and tilt: the arrow keys move the camera."));
}

void DirectionPad::setDarkTheme(bool dark)
{
    m_dark = dark;
    showArrows();
}

void DirectionPad::showArrows()
{
    if (m_usable) {
        // Uses the cached values, since a theme or enable change brings no new position.
        updatePanArrows(g_pan);
        updateTiltArrows(g_tilt);
    } else {
        disableAllArrows();
    }
}

void DirectionPad::disableAllArrows()
{
    m_arrows.left->setStyleSheet(ArrowStyles::disabled(Arrow::Left, m_dark));
    m_arrows.right->setStyleSheet(ArrowStyles::disabled(Arrow::Right, m_dark));
    m_arrows.up->setStyleSheet(ArrowStyles::disabled(Arrow::Up, m_dark));
    m_arrows.down->setStyleSheet(ArrowStyles::disabled(Arrow::Down, m_dark));
}

void DirectionPad::updatePanArrows(int pan)
{
    showAxis(m_arrows.left, Arrow::Left, m_arrows.right, Arrow::Right, pan);
}

void DirectionPad::updateTiltArrows(int tilt)
{
    showAxis(m_arrows.down, Arrow::Down, m_arrows.up, Arrow::Up, tilt);
}

void DirectionPad::showAxis(QPushButton* low, Arrow lowArrow, QPushButton* high, Arrow highArrow, int value)
{
    // Low is left or down and high is right or up. An arrow at its axis limit stays enabled but
    // shows the disabled image and a plain cursor; unsetCursor gives the button back its own
    // cursor.
    for (const auto& [button, arrow] : {std::pair{low, lowArrow}, std::pair{high, highArrow}}) {
        const bool limited = ArrowStyles::atLimit(arrow, value);
        button->setStyleSheet(limited ? ArrowStyles::disabled(arrow, m_dark) : ArrowStyles::normal(arrow, m_dark));
        if (limited)
            button->setCursor(Qt::ArrowCursor);
        else
            button->unsetCursor();
    }
}
