#include "ui/mainwindow.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

#include "app/constants.h"
#include "app/language.h"
#include "app/modelcatalogue.h"
#include "app/productsettings.h"
#include "app/windowgeometry.h"
#include "ui_mainwindow.h"

void MainWindow::loadSettings()
{
    const ProductSettings::WindowValues values =
        ProductSettings(QCoreApplication::applicationDirPath()).windowValues();

    m_productFamily = values.productFamily;
    const ModelCatalogue::Branding branding = ModelCatalogue::brandingFor(m_productFamily);
    qDebug().noquote() << "credit manufacturer:" << branding.manufacturer;
    ui->labLogo->setVisible(m_productFamily != 0);

    m_lastFrame = values.lastFrame;
    qDebug().noquote() << "pre main window pos:"
                       << QStringLiteral("%1 %2 %3 %4")
                              .arg(m_lastFrame.x())
                              .arg(m_lastFrame.y())
                              .arg(m_lastFrame.width())
                              .arg(m_lastFrame.height());

    m_styleIndex = values.styleIndex;
    qDebug() << "pre ui style:" << m_styleIndex;
}

void MainWindow::saveSettings()
{
    ProductSettings(QCoreApplication::applicationDirPath())
        .saveOnClose(frameGeometry(), m_styleIndex, g_languageCN);
}

// The scale is the ratio of device pixels to the pixels the program lays out
// in: Qt's logical geometry of the primary screen against that geometry times
// the screen's device-pixel ratio.
void MainWindow::applyDisplayMode()
{
    WindowGeometry::DisplayInfo display;
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        const QRect logical = primary->geometry();
        display.logicalWidth = logical.width();
        display.physicalWidth = qRound(logical.width() * primary->devicePixelRatio());
        display.physicalHeight = qRound(logical.height() * primary->devicePixelRatio());
    }
    if (const QScreen* own = screen()) {
        display.screenGeometry = own->geometry();
        display.availableGeometry = own->availableGeometry();
    }

    const WindowGeometry::DisplayMode mode = WindowGeometry::chooseDisplayMode(display);
    qDebug() << "scale:" << mode.scale;
    qDebug().noquote() << QStringLiteral("DISPLAY_MODE_%1").arg(mode.mode);
    setMinimumSize(mode.minimumSize);
    if (mode.size.isValid())
        resize(mode.size);
    if (mode.maximise)
        maximiseFromTitleBar();
    ui->scrollArea_Controls->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void MainWindow::placeOnScreen()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    QVector<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->geometry());
    move(WindowGeometry::centredPosition(QCursor::pos(), screens, primary->geometry(), size()));
}

// Unplugging a monitor may leave the window off screen: bring it back at a
// modest size. The position uses the size the window really took, which the
// minimum size of the display mode may have enlarged.
void MainWindow::slotScreenCountChanged(int count)
{
    const QSize size = WindowGeometry::sizeAfterScreenCountChange(count);
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!size.isValid() || !primary)
        return;
    resize(size);
    move(WindowGeometry::centredOnDesktop(primary->virtualSize(), this->size()));
}

void MainWindow::slotRestartApp()
{
    QCoreApplication::exit(Constants::kRestartExitCode);
}
