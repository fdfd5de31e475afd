#pragma once

#include <QLabel>
#include <QPixmap>

// The preview's picture label: paints the camera's pictures itself. A new
// picture only repaints the label (QLabel::setPixmap asks the window's
// layout again each time), and while a picture covers the label the label
// paints every pixel of it, so the window behind is not painted again per
// frame. Without a picture it is the plain styled label.
class PreviewLabel : public QLabel
{
    Q_OBJECT

public:
    explicit PreviewLabel(QWidget* parent = nullptr);

    // Shown centred in the label, scaled to fit should it have another size
    // (the label was resized before the worker's pictures followed); the
    // rest of the label is the background's colour.
    void setPicture(const QPixmap& picture);
    void clearPicture();
    QPixmap picture() const { return m_picture; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Opaque while a picture is shown and no styled border (the focus
    // ring) is drawn around it.
    void updateOpaque();
    bool paintsWhole() const;

    QPixmap m_picture;
};
