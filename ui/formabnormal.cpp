/*
 * Builds the boot-loader recovery prompt with a link the keyboard can reach, names the dialog
 * after its heading and makes Cancel the default. Upgrade stores the chosen package path and
 * accepts only when a package was chosen.
 */
#include "ui/formabnormal.h"

#include "app/constants.h"
#include "ui/packagechooser.h"
#include "ui/dialogdefaults.h"
#include "ui/roundedmask.h"
#include "ui_formabnormal.h"

FormAbnormal::FormAbnormal(QWidget* parent) : QDialog(parent), ui(new Ui::FormAbnormal)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    ui->labelPrompt->setOpenExternalLinks(true);
    // Tab reaches the link, Enter opens it.
    ui->labelPrompt->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    ui->labelPrompt->setText(
        tr("<h3>Unknown Exception Detected</h3>\r\nUpgrade was interrupted by an unknown exception, please try "
           "again.<br><br><b>The audio module will not be upgraded</b> if the status is abnormal.<p>For the latest "
           "application and firmware, ") +
        QStringLiteral("<a style='color:#57b994;' href='%1'>").arg(Constants::kProductResourcesUrl) + tr("please click here.") +
        QStringLiteral("</a></p>"));
    DialogDefaults::nameDialog(this, ui->labelPrompt->text());
    DialogDefaults::makeCancelTheDefault(ui->btnCancel, ui->btnUpgrade);
}

FormAbnormal::~FormAbnormal()
{
    delete ui;
}

void FormAbnormal::on_btnUpgrade_clicked()
{
    m_packagePath = chooseUpgradePackage(this);
    // A null path means the file choice was cancelled, so the dialog stays open.
    if (!m_packagePath.isNull())
        accept();
}

void FormAbnormal::on_btnCancel_clicked()
{
    done(0);
}

void FormAbnormal::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The mask depends on the size, so it is built again on every resize.
    applyRoundedMask(this);
}
