#pragma once

#include <QWidget>

class QPushButton;

// The window's own title bar: theme and language buttons (handled by the main
// window through their object names) and minimise / maximise / close.
class titleBar : public QWidget
{
    Q_OBJECT

public:
    explicit titleBar(QWidget* parent = nullptr);

    void setMaximizeIcon(bool maximized);
    void setLanguageIcon(bool chinese);
    void clickMaximize();

public slots:
    void onClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* btnMinimize;
    QPushButton* btnMaximize;
    QPushButton* btnCloseWindow;
    QPushButton* btnModeLight;
    QPushButton* btnLanguage;
};
