#pragma once

#include <QWidget>

// A ring drawn over a widget while it has the keyboard focus, above what the
// widget paints itself (the preview's picture covers any border of its own).
// Its colour is its style sheet's "color" (the themes set it); the mouse
// goes through it.
class FocusRing : public QWidget
{
    Q_OBJECT

public:
    explicit FocusRing(QWidget* ringed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
