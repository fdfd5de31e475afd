#include "ui/mainwindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QMouseEvent>
#include <QMovie>
#include <QPalette>
#include <QTimer>
#include <QWindow>

#include "app/language.h"
#include "app/productsettings.h"
#include "ui/formcustomizemessagebox.h"
#include "ui/devicelist.h"
#include "ui/frameresizer.h"
#include "ui/mouseposition.h"
#include "ui/previewpane.h"
#include "ui_mainwindow.h"

namespace {

// Both theme sheets begin with "QPalette{background:#rrggbb;}": the seven
// characters from index 20 are the palette's base colour.
const int kPaletteColourIndex = 20;
const int kPaletteColourLength = 7;

// Moves while pressed on the maximised window before it comes out of the
// maximised state, so a click with a little jitter does not restore it.
const int kMovesBeforeRestore = 14;

}  // namespace

void MainWindow::maximiseFromTitleBar()
{
    ui->widgetTitlebar->clickMaximize();
}

// Without a native frame the window system offers no resize borders; these
// stand in for them.
void MainWindow::attachResizeBorders()
{
    new FrameResizer(this);  // owned by the window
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
        updateLinkColors(QStringLiteral("#F2F2F2"));
        m_preview->setDarkTheme(true);
        changeStyle(QStringLiteral(":/qss/dark.css"));
    } else {
        updateLinkColors(QStringLiteral("#000000"));
        m_preview->setDarkTheme(false);
        changeStyle(QStringLiteral(":/qss/light.css"));
    }
    m_styleIndex = dark;
    m_devices->setDarkTheme(dark != 0);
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
    m_mousePressed = event->button() == Qt::LeftButton;
    // Every drag of the maximised window gets the full threshold, not only
    // the first one after start.
    m_PressedCount = 0;
    m_systemMoveTried = false;
    qDebug() << "mousePressEvent::m_mousePressed->" << m_mousePressed;
    m_dragOffset = globalMousePosition(*event) - pos();
    QMainWindow::mousePressEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (m_mousePressed) {
        const QPoint cursor = globalMousePosition(*event);
        if (!isMaximized()) {
            moveWithCursor(cursor);
        } else {
            ++m_PressedCount;
            qDebug() << "mouseMoveEvent::m_PressedCount->" << m_PressedCount;
            if (m_PressedCount > kMovesBeforeRestore) {
                // Come out of the maximised state under the cursor, at the
                // same relative horizontal position.
                ui->widgetTitlebar->setMaximizeIcon(false);
                QRect restored = normalGeometry();
                const int scaledOffsetX = m_dragOffset.x() * restored.width() / width();
                restored.moveTopLeft(QPoint(cursor.x() - scaledOffsetX, cursor.y() - m_dragOffset.y()));
                showNormal();
                setGeometry(restored);
                m_dragOffset.setX(scaledOffsetX);
            }
        }
    }
    QMainWindow::mouseMoveEvent(event);
}

// The window system moves the window where it offers to (X11 and Wayland,
// whose compositors ignore a window that moves itself); elsewhere the
// window follows the cursor on its own.
void MainWindow::moveWithCursor(const QPoint& cursor)
{
    if (!m_systemMoveTried) {
        m_systemMoveTried = true;
        if (windowHandle() && windowHandle()->startSystemMove()) {
            qDebug() << "Title bar drag: the window system moves the window.";
            m_mousePressed = false;  // the window system has the pointer until the button is up
            return;
        }
        qDebug() << "Title bar drag: no system move offered, the window moves itself.";
    }
    move(cursor - m_dragOffset);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event)
{
    m_mousePressed = false;
    QMainWindow::mouseReleaseEvent(event);
}
