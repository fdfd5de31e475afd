#pragma once

#include <QObject>

class QWidget;

// Gives a frameless top-level window resize borders: over the 5-pixel border
// the cursor shows the resize shape, and a left press there hands the resize
// to the window system. Elsewhere the window's own widgets get the mouse.
class FrameResizer : public QObject
{
    Q_OBJECT

public:
    explicit FrameResizer(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    bool m_cursorOverridden = false;
};
