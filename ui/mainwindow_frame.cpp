#include "ui/mainwindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QMovie>
#include <QPalette>
#include <QTimer>

#include "app/language.h"
#include "app/productsettings.h"
#include "ui/devicelist.h"
#include "ui/formcustomizemessagebox.h"
#include "ui/frameresizer.h"
#include "ui/previewpane.h"
#include "ui/supportlinks.h"
#include "ui/windowdrag.h"
#include "ui_mainwindow.h"

namespace {

// Both theme sheets begin with "QPalette{background:#rrggbb;}": the seven
// characters from index 20 are the palette's base colour.
const int kPaletteColourIndex = 20;
const int kPaletteColourLength = 7;

}  // namespace

void MainWindow::maximiseFromTitleBar()
{
    ui->widgetTitlebar->clickMaximize();
}

// Without a native frame the window system offers no resize borders; these
// stand in for them. The mouse moves the window (WindowDrag).
void MainWindow::attachResizeBorders()
{
    new FrameResizer(this);  // owned by the window
    m_drag = std::make_unique<WindowDrag>(*this, *ui->widgetTitlebar);
}

void MainWindow::changeStyle(QString qssFile)
{
    if (qssFile.isEmpty())
        return;
    QFile file(qssFile);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "read style failed." << qssFile;
        return;
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    m_qssFile = qssFile;
    m_qss = text;

    if (text == styleSheet())
        return;
    // The window's own, and through it its dialogs', bubbles and tool tips':
    // other windows of the program (oria-sim's Simulator) keep the platform's look.
    // Applying a sheet puts back the palette the window had before any sheet:
    // the palette is set after it.
    const QPalette kept = palette();
    setStyleSheet(text);
    const QColor base(text.mid(kPaletteColourIndex, kPaletteColourLength));
    if (base.isValid()) {
        setPalette(QPalette(base));
    } else {
        qWarning().noquote() << "style has no palette colour, palette kept:" << qssFile;
        setPalette(kept);
    }
}

void MainWindow::applyTheme(int dark)
{
    if (dark) {
        m_links->updateLinkColors(QStringLiteral("#F2F2F2"));
        m_preview->setDarkTheme(true);
        changeStyle(QStringLiteral(":/qss/dark.css"));
    } else {
        m_links->updateLinkColors(QStringLiteral("#000000"));
        m_preview->setDarkTheme(false);
        changeStyle(QStringLiteral(":/qss/light.css"));
    }
    m_styleIndex = dark;
    m_devices->showTheme();
    refreshDirectionPadForTheme();
}

void MainWindow::on_btnModeLight_clicked()
{
    closePrompt();
    applyTheme(m_styleIndex == 0 ? 1 : 0);
}

void MainWindow::on_btnLanguage_clicked()
{
    qInfo() << "Switch Language";
    if (m_upgrade->isUpgrading()) {
        showMessage(tr("Cannot exit during the upgrade process!"), true);
        return;
    }
    FormCustomizeMessagebox question(tr("VelQuarin Oria needs to restart to switch the default language."), 1,
                                     false);
    question.setFixedSize(450, 180);
    if (execCentredOver(question, *this) != QDialog::Accepted)
        return;

    g_languageCN = !g_languageCN;
    qInfo() << "Switch Language" << g_languageCN;
    ProductSettings(QCoreApplication::applicationDirPath()).saveStyleAndLanguage(m_styleIndex, g_languageCN);
    QTimer::singleShot(1000, this, &MainWindow::slotRestartApp);
}

void MainWindow::mousePressEvent(QMouseEvent* event)
{
    closePrompt();
    m_drag->press(*event);
    QMainWindow::mousePressEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event)
{
    m_drag->move(*event);
    QMainWindow::mouseMoveEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag->release();
    QMainWindow::mouseReleaseEvent(event);
}
