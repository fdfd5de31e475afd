#include "ui/formcustomizemessagebox.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include "ui/dialogdefaults.h"
#include "ui/roundedmask.h"
#include "ui_formcustomizemessagebox.h"

namespace {
const int kCountdownSeconds = 5;
}

FormCustomizeMessagebox::FormCustomizeMessagebox(const QString& text, int buttonMode, bool countdown,
                                                 QWidget* parent)
    : QDialog(parent), ui(new Ui::FormCustomizeMessagebox), m_text(text), m_buttonMode(buttonMode),
      m_countdown(countdown)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);

    DialogDefaults::nameDialog(this, m_text);
    ui->labeltext->setText(m_text);
    ui->labeltext->adjustSize();
    ui->labeltext->setWordWrap(true);

    ui->btnCancel->setVisible(m_buttonMode == 1);
    ui->btnOK->show();

    if (m_countdown) {
        ui->labelCountdown->show();
        m_seconds = kCountdownSeconds;
        ui->labelCountdown->setText(countdownText(m_seconds));
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &FormCustomizeMessagebox::slotOnTimeout);
        m_timer->start(1000);
    } else {
        ui->labelCountdown->hide();
    }
    ui->btnOK->setFocus();
}

FormCustomizeMessagebox::~FormCustomizeMessagebox()
{
    delete ui;
}

QString FormCustomizeMessagebox::countdownText(int seconds)
{
    return tr("The window will close automatically after %1 seconds.").arg(seconds);
}

// The line shows 5 at opening and again at the first tick, then 4 .. 0; the
// sixth tick accepts.
void FormCustomizeMessagebox::slotOnTimeout()
{
    ui->labelCountdown->setText(countdownText(m_seconds));
    if (m_seconds-- == 0) {
        stopCountdown();
        accept();
    }
}

void FormCustomizeMessagebox::on_btnOK_clicked()
{
    stopCountdown();
    accept();
}

void FormCustomizeMessagebox::on_btnCancel_clicked()
{
    stopCountdown();
    close();
}

void FormCustomizeMessagebox::stopCountdown()
{
    if (!m_timer)
        return;
    m_timer->stop();
    delete m_timer;
    m_timer = nullptr;
}

void FormCustomizeMessagebox::resizeEvent(QResizeEvent* event)
{
    applyRoundedMask(this);
    QDialog::resizeEvent(event);
}

void FormCustomizeMessagebox::setCancelByDefault()
{
    DialogDefaults::makeCancelTheDefault(ui->btnCancel, ui->btnOK);
}

void FormCustomizeMessagebox::setTextSelectable()
{
    ui->labeltext->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

int execCentredOver(QDialog& dialog, QWidget& window, QWidget* opener)
{
    // The focus goes back where it was, or to the button that asked: not to
    // whatever Qt finds next once the dialog's own focus goes away.
    const QPointer<QWidget> returnTo = opener ? opener : QApplication::focusWidget();
    // Modal to the window alone: the program's other windows (the
    // Simulator's, say) stay usable while the dialog is open.
    dialog.setParent(&window, dialog.windowFlags());
    dialog.setWindowModality(Qt::WindowModal);
    dialog.move(window.x() + (window.width() - dialog.width()) / 2,
                window.y() + (window.height() - dialog.height()) / 2);
    const int result = dialog.exec();
    if (returnTo && returnTo->isVisible() && returnTo->isEnabled())
        returnTo->setFocus(Qt::OtherFocusReason);
    return result;
}
