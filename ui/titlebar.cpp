/*
 * Builds the title bar: five icon buttons pushed to the right, three of them wired to onClicked,
 * which minimises, toggles maximisation or closes the top-level window. An event filter on that
 * window keeps the maximise button's sheet, tool tip and accessible name in step with its state,
 * whoever changes it; a double click on the bar acts as that button.
 */
#include "ui/titlebar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

// When the window is maximised, the button shows the restore icon; hover and press share one
// image.
const char* const kMaximizeSheet =
    "QPushButton{border-image:url(:/qss/light/icon-max.png)center no-repeat;}"
    "QPushButton:hover{border-image: url(:/qss/light/icon-max-hover.png)center no-repeat;}"
    "QPushButton:pressed{border-image: url(:/qss/light/icon-max-hover.png)center no-repeat;}";
const char* const kRestoreSheet =
    "QPushButton{border-image:url(:/qss/light/icon-normal.png)center no-repeat;}"
    "QPushButton:hover{border-image: url(:/qss/light/icon-normal-hover.png)center no-repeat;}"
    "QPushButton:pressed{border-image: url(:/qss/light/icon-normal-hover.png)center no-repeat;}";
// The language button shows the language a click would switch to.
const char* const kShowEnglishSheet =
    "QPushButton{icon-size:24;qproperty-icon:url(:/qss/light/icon-en.png);"
    "qproperty-iconSize:24px 24px;padding-top:0px;}";
const char* const kShowChineseSheet =
    "QPushButton{icon-size:24;qproperty-icon:url(:/qss/light/icon-ch.png);"
    "qproperty-iconSize:24px 24px;padding-top:0px;}";

// The buttons show only icons: their names are said by screen readers and
// shown as tool tips.
QPushButton* makeButton(QWidget* bar, const char* name, int iconSide, const QString& says)
{
    // The button is parented to the bar, which owns and deletes it.
    auto* button = new QPushButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(says);
    button->setAccessibleName(says);
    // The keyboard reaches them with Tab; a click leaves no focus mark behind.
    button->setFocusPolicy(Qt::TabFocus);
    // Every button is 36 pixels square; iconSide sizes only the icon, which is 24 for the theme
    // and language buttons.
    button->setFixedSize(36, 36);
    button->setFlat(true);
    button->setIconSize(QSize(iconSide, iconSide));
    return button;
}

}  // namespace

titleBar::titleBar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(45);
    btnMinimize = makeButton(this, "btnMinimize", 36, tr("Minimize"));
    btnMaximize = makeButton(this, "btnMaximize", 36, tr("Maximize"));
    btnCloseWindow = makeButton(this, "btnCloseWindow", 36, tr("Close"));
    btnModeLight = makeButton(this, "btnModeLight", 24, tr("Light or dark theme"));
    btnLanguage = makeButton(this, "btnLanguage", 24, tr("Language: English or Chinese (restarts the program)"));

    // The stretch before the buttons pushes them to the bar's right end.
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(btnModeLight);
    layout->addWidget(btnLanguage);
    layout->addWidget(btnMinimize);
    layout->addWidget(btnMaximize);
    layout->addWidget(btnCloseWindow);

    // The theme and language buttons are left out here; their clicks are not handled in this
    // class.
    for (QPushButton* button : {btnMinimize, btnMaximize, btnCloseWindow})
        connect(button, &QPushButton::clicked, this, &titleBar::onClicked);
    // Tab visits them in their order on screen.
    setTabOrder(btnModeLight, btnLanguage);
    setTabOrder(btnLanguage, btnMinimize);
    setTabOrder(btnMinimize, btnMaximize);
    setTabOrder(btnMaximize, btnCloseWindow);
    // The window system can maximise and restore a window too (keyboard
    // shortcuts, screen edges); the button follows the state whoever changes it.
    window()->installEventFilter(this);
}

void titleBar::setMaximizeIcon(bool maximized)
{
    // For example, maximized true gives the restore sheet and the tool tip "Restore".
    btnMaximize->setStyleSheet(QString::fromLatin1(maximized ? kRestoreSheet : kMaximizeSheet));
    const QString says = maximized ? tr("Restore") : tr("Maximize");
    btnMaximize->setToolTip(says);
    btnMaximize->setAccessibleName(says);
}

void titleBar::setLanguageIcon(bool chinese)
{
    btnLanguage->setStyleSheet(QString::fromLatin1(chinese ? kShowEnglishSheet : kShowChineseSheet));
}

void titleBar::clickMaximize()
{
    // click() emits clicked, so this takes the same path through onClicked as a press.
    btnMaximize->click();
}

void titleBar::onClicked()
{
    QWidget* top = window();
    // sender() tells the three connected buttons apart; when the method is called directly and not
    // through a signal, no branch matches.
    const QObject* button = sender();
    if (button == btnMinimize) {
        top->showMinimized();
    } else if (button == btnMaximize) {
        if (top->isMaximized())
            top->showNormal();
        else
            top->showMaximized();
        // The state is read back after the change; the event filter also updates the icon when the
        // state-change event arrives.
        setMaximizeIcon(top->isMaximized());
    } else if (button == btnCloseWindow) {
        top->close();
    }
}

bool titleBar::eventFilter(QObject* watched, QEvent* event)
{
    // Only the top-level window's state changes are acted on, and the event is always passed on.
    if (watched == window() && event->type() == QEvent::WindowStateChange)
        setMaximizeIcon(window()->isMaximized());
    return QWidget::eventFilter(watched, event);
}

void titleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Emitting the button's own signal makes the button the sender, so onClicked toggles exactly
    // as on a press.
    emit btnMaximize->clicked();
    QWidget::mouseDoubleClickEvent(event);
}
