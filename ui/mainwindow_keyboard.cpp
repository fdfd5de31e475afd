// The window from the keyboard: Tab reaches every control in the order the
// form gives, the direction pad moves the camera with the arrow keys, the
// preview starts and stops with Space or Enter, and so do the support links
// open. Switches and buttons take Space as Qt's buttons do.
#include "ui/mainwindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "app/constants.h"
#include "ui/accessiblecontrols.h"
#include "ui/focusring.h"
#include "ui/previewpane.h"
#include "ui/supportlinks.h"
#include "ui_mainwindow.h"

void MainWindow::initKeyboard()
{
    // Buttons are reached with Tab; a click leaves no focus mark on them.
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        if (button->focusPolicy() == Qt::StrongFocus)
            button->setFocusPolicy(Qt::TabFocus);
    }
    // The pages' scroll areas scroll to the control Tab reaches; they take no stop of their own.
    ui->scrollArea_Controls->setFocusPolicy(Qt::NoFocus);
    ui->scrollAreaSupport->setFocusPolicy(Qt::NoFocus);
    ui->widgetDirectionBg->installEventFilter(this);
    // The selectors' lists draw their rows with the style sheets' item rules
    // (Qt's default menu-like rows ignore them): the row the arrow keys reach
    // shows in both themes.
    for (QComboBox* selector : findChildren<QComboBox*>())
        selector->setItemDelegate(new QStyledItemDelegate(selector));
    // The picture covers the preview area's own border: its ring is drawn over it.
    new FocusRing(ui->labPreview);
    // The title bar's buttons first, then the device list.
    setTabOrder(ui->widgetTitlebar->findChild<QPushButton*>(QStringLiteral("btnCloseWindow")), ui->listWidgetCamera);
    // Screen readers hear the support labels as links.
    for (QLabel* link : {ui->labelHyperlinksUserGuide, ui->labelHyperlinksQuickStartGuide,
                         ui->labelHyperlinksContactSupport})
        AccessibleControls::markAsLink(link);
}

// True when the key was the watched control's to act on.
bool MainWindow::filterKeyEvent(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == ui->widgetDirectionBg) {
        QPushButton* arrow = key == Qt::Key_Up      ? ui->btnCameraUp
                             : key == Qt::Key_Down  ? ui->btnCameraDown
                             : key == Qt::Key_Left  ? ui->btnCameraLeft
                             : key == Qt::Key_Right ? ui->btnCameraRight
                                                    : nullptr;
        if (!arrow)
            return false;
        // A grey arrow (at its limit, or at 1.0x) ignores the key as it ignores a click.
        if (arrow->isEnabled())
            arrow->click();
        return true;
    }
    const bool activates = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    if (activates && watched == ui->labelHyperlinksContactSupport) {
        m_links->openSupportLink(Constants::kContactUrl);
        return true;
    }
    if (activates && (watched == ui->labelHyperlinksUserGuide || watched == ui->labelHyperlinksQuickStartGuide)) {
        m_links->openSupportLink(Constants::kProductResourcesUrl);
        return true;
    }
    if (activates && watched == ui->labPreview) {
        if (m_preview->isRunning())
            stopFromStopIcon();
        else if (ui->labelTips->isVisible())
            startPreviewSoon();
        return true;
    }
    return false;
}
