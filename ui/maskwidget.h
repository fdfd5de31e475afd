#pragma once

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>

// The single dimming overlay of the process: it covers the main window while
// one of the listed dialogs (matched by object name) is shown. It lies over
// the window's contents as a child and paints a translucent colour, so that
// it dims the window on any desktop, with or without a compositor.
class MaskWidget : public QWidget
{
    Q_OBJECT

public:
    static MaskWidget* instance();

    // The colour painted over the window: the background colour at the opacity.
    QColor dimColour() const;

public slots:
    void setMainWidget(QWidget* mainWidget);
    void setDialogNames(const QStringList& dialogNames);
    void setBgColor(const QColor& bgColor);
    void setOpacity(double opacity);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    MaskWidget();

    QPointer<QWidget> mainWidget;
    QStringList dialogNames;
    QColor m_colour{44, 44, 44};
    double m_opacity = 0.7;
};
