/*
 * Shows the warning given before an upgrade, names the dialog after its heading and makes Cancel
 * the default; showVersion may then add the firmware version to be installed.
 */
#include "ui/formupgrade.h"

#include "ui/dialogdefaults.h"
#include "ui/roundedmask.h"
#include "ui_formupgrade.h"

FormUpgrade::FormUpgrade(QWidget* parent) : QDialog(parent), ui(new Ui::FormUpgrade)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    const QString prompt =
        tr("<h3>Get Ready to Upgrade.</h3>Make sure your device is not being used by another application before "
           "upgrading.<br><br>This process may take several minutes. <br><br><b>Do not disconnect your device</b> "
           "during the upgrade process.");
    ui->textEditPrompt->setText(prompt);
    DialogDefaults::nameDialog(this, prompt);
    DialogDefaults::makeCancelTheDefault(ui->btnCancel, ui->btnOK);
}

void FormUpgrade::showVersion(const QString& version)
{
    if (version.isEmpty())
        return;
    // Escaped so the version shows as plain text inside the rich prompt; append adds it as a new
    // paragraph.
    ui->textEditPrompt->append(tr("Firmware version to be installed: <b>%1</b>").arg(version.toHtmlEscaped()));
}

FormUpgrade::~FormUpgrade()
{
    delete ui;
}

void FormUpgrade::on_btnCancel_clicked()
{
    // Result 0, the same value as a rejected dialog.
    done(0);
}

void FormUpgrade::on_btnOK_clicked()
{
    accept();
}

void FormUpgrade::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    applyRoundedMask(this);
}
