#pragma once

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>

// The single dimming overlay of the process: it covers the main window while
// one of the listed dialogs (matched by object name) is shown.
class MaskWidget : public QWidget
{
    Q_OBJECT

public:
    static MaskWidget* instance();

public slots:
    void setMainWidget(QWidget* mainWidget);
    void setDialogNames(const QStringList& dialogNames);
    void setBgColor(const QColor& bgColor);
    void setOpacity(double opacity);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    MaskWidget();

    // Guarded: the overlay outlives every window it has covered.
    QPointer<QWidget> mainWidget;
    QStringList dialogNames;
};
