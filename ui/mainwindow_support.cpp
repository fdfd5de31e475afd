/*
 * Runs the Support page: the version label, section titles that act as their expand buttons, the
 * folding sections, the audio-version bubble, the factory reset and the last-upgrade line.
 * filterSupportEvent passes every non-press event to the links' hover handling and turns a press
 * on a title into a click on its button. The bubble is created on first use and reused afterwards,
 * and it is placed beside its button inside the window. The reset is sent to the extension unit
 * only after a confirmation that defaults to cancel.
 */
#include "ui/mainwindow.h"

#include <QDateTime>
#include <QStyle>
#include <QTextDocumentFragment>
#include <QDebug>
#include <QEvent>

#include "device/uvcextensionunit.h"
#include "ui/formcustomizemessagebox.h"
#include "ui/formprompt.h"
#include "ui/supportlinks.h"
#include "ui_mainwindow.h"

namespace {

const int kAppVersion[] = {1, 3, 5};
const QSize kResetQuestionSize(412, 214);

}  // namespace

void MainWindow::showAppVersion()
{
    // Builds the label from kAppVersion as "V1.3.5".
    ui->labelAppVer->setText(QStringLiteral("V%1.%2.%3").arg(kAppVersion[0]).arg(kAppVersion[1]).arg(kAppVersion[2]));
}

// Section titles click their section's button; the links follow the hover.
void MainWindow::filterSupportEvent(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress) {
        m_links->followHover(watched, event);
        return;
    }
    if (watched == ui->labelDevInfo)
        ui->btnDevInfoExtend->click();
    else if (watched == ui->labelDevUpdate)
        ui->btnDevUpdateExtend->click();
    else if (watched == ui->labelDevSupport)
        ui->btnDevSupportExtend->click();
}

void MainWindow::toggleSection(bool& expanded, QWidget* section)
{
    // expanded holds the state before the click: the section is shown or hidden opposite to it,
    // then the flag flips. The flag therefore matches the visibility only if the two agreed at the
    // start.
    section->setVisible(!expanded);
    expanded = !expanded;
}

// The audio-version bubble belongs to this section and folds with it.
void MainWindow::on_btnDevInfoExtend_clicked()
{
    toggleSection(m_devInfoExpanded, ui->widgetDevInfo);
    closePrompt();
}

void MainWindow::on_btnDevUpdateExtend_clicked()
{
    toggleSection(m_devUpdateExpanded, ui->widgetDevUpdate);
}

void MainWindow::on_btnDevSupportExtend_clicked()
{
    toggleSection(m_devSupportExpanded, ui->widgetDevSupport);
}

void MainWindow::on_btnAudioVersionPrompt_clicked()
{
    if (!m_prompt) {
        m_prompt = new FormPrompt(this);
        // The colour follows the theme only when the bubble is created; a later theme change does
        // not recolour it here.
        m_prompt->setBackgroundColor(m_styleIndex != 0 ? QColor(74, 74, 74) : QColor(255, 255, 255));
    }
    if (m_prompt->isHidden())
        m_prompt->show();
    m_prompt->setText(tr("Audio Version:%1").arg(ui->label_xmosVer->text()));
    // Its arrow points at the button, whether the mouse or the keyboard
    // pressed it; the window's edges keep it inside.
    const QWidget* button = ui->btnAudioVersionPrompt;
    // The anchor is the middle of the button's right edge, in window coordinates.
    const QPoint anchor = button->mapTo(this, QPoint(button->width(), button->height() / 2));
    const QPoint arrowTip(5, qRound(m_prompt->height() * FormPrompt::kArrowPosition));
    // This places the bubble's arrow tip 2 px right of the anchor. For example, an anchor of
    // (300,100), a height of 40 and a kArrowPosition of 0.5 give a tip of (5,20) and a place of
    // (297,80).
    QPoint place = anchor + QPoint(2, 0) - arrowTip;
    // Clamps the bubble so it stays inside the window's width and height.
    place.setX(qBound(0, place.x(), width() - m_prompt->width()));
    place.setY(qBound(0, place.y(), height() - m_prompt->height()));
    m_prompt->move(place);
}

void MainWindow::on_btnRestoreDefaults_clicked()
{
    if (!m_camera.isOpen())
        return;
    FormCustomizeMessagebox question(
        tr("<h3>Restore Factory Defaults</h3>\r\nAre you sure you want to reset your device to factory settings? "
           "The current settings will be completely removed, and your device may take several seconds to reboot. "
           "Please keep your device connected during the whole resetting process."),
        1, false);
    question.setFixedSize(kResetQuestionSize);
    // With cancel as the default, pressing Enter does not reset the device.
    question.setCancelByDefault();
    qDebug() << "dlg.width():" << question.width() << "dlg.height():" << question.height();
    if (execCentredOver(question, *this, ui->btnRestoreDefaults) != QDialog::Accepted)
        return;
    // A failed reset is only logged; the user sees no message.
    if (!m_uvc->RestoreFactoryDefaults()) {
        qDebug() << "Reset default params failed.";
        return;
    }
    showMessage(tr("To complete this process, your device may take a few seconds to restart."), true);
    qDebug() << "Config default info";
}

// The box with the outcome closes itself; the Support page keeps it, with
// its time, until the next upgrade starts.
void MainWindow::showLastUpgrade(bool success, const QString& outcome)
{
    const QString when = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // Keeps the text after the first "</h3>", which is the body without its heading, as plain
    // text. If there is no such heading, the body is empty.
    const QString body = QTextDocumentFragment::fromHtml(outcome.section(QStringLiteral("</h3>"), 1)).toPlainText();
    ui->labelLastUpgrade->setText((success ? tr("Last upgrade: done, %1.") : tr("Last upgrade: failed, %1.")).arg(when) +
                                  QLatin1Char(' ') + body.simplified());
    ui->labelLastUpgrade->setProperty("failed", !success);
    // Style sheets read the "failed" property only when the widget is polished, so unpolishing and
    // polishing again applies the matching rule.
    ui->labelLastUpgrade->style()->unpolish(ui->labelLastUpgrade);
    ui->labelLastUpgrade->style()->polish(ui->labelLastUpgrade);
    ui->labelLastUpgrade->show();
}
