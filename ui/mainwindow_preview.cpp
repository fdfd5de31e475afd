// The live preview's slots; the worker, the area and its labels are
// PreviewPane's.
#include "ui/mainwindow.h"

#include <QDebug>
#include <QEvent>
#include <QResizeEvent>
#include <QTimer>

#include "platform/platform.h"
#include "preview/previewinputlookup.h"
#include "ui/previewpane.h"
#include "ui_mainwindow.h"

namespace {

// Between the click on the start icon and the start, the loading animation shows.
const int kStartDelayMs = 500;

}  // namespace

// Hover feedback of the preview's three labels and the left-button presses
// on the start and stop icons (the only presses the filter passes on).
void MainWindow::filterPreviewEvent(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == ui->labelTips)
            startPreviewSoon();
        else if (watched == ui->labelStop)
            stopFromStopIcon();
        return;
    }
    m_preview->showHover(watched, event->type());
}

void MainWindow::startPreviewSoon()
{
    m_preview->showLoading();
    QTimer::singleShot(kStartDelayMs, this, &MainWindow::slotStartPreview);
}

void MainWindow::slotStartPreview()
{
    if (!m_camera.isOpen()) {
        m_preview->showStartIcon();
        return;
    }
    reloadSliders();
    m_preview->start(m_camera.name(), previewInputFor(m_platform.videoInputs(), m_camera.name(), m_camera.id()));
    setControlsEnabled(true);
}

void MainWindow::slotOnReader(QPixmap qpixmap)
{
    if (m_camera.isAbsent() || !m_preview->show(qpixmap))
        qDebug() << "Discarding the data";
}

// Another program streams from the camera: the preview returns to its start
// icon and says who holds the camera; a new click tries again. Where
// PipeWire offers the camera, the next start may share it instead.
void MainWindow::showCameraBusy(const QString& holders, bool sharable)
{
    QString text =
        holders.isEmpty()
            ? tr("The camera is in use by another program. Close that program, then start the preview again.")
            : tr("The camera is in use by another program: %1. Close it, then start the preview again.").arg(holders);
    if (sharable)
        text += QLatin1Char('\n') + tr("Start the preview through PipeWire");
    m_preview->showBusy(text);
    stopFromStopIcon();
}

void MainWindow::stopFromStopIcon()
{
    m_preview->stopByUser();
    setControlsEnabled(true);
}

void MainWindow::stopCameraPreView()
{
    m_preview->stopWorker();
    setControlsEnabled(true);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    const QRect frame = frameGeometry();
    const QSize area = m_preview->setFrameWidth(frame.width());
    qDebug() << "preview_w:" << area.width() << "width:" << frame.width() << "preview_h:" << area.height()
             << "height:" << frame.height();
    qDebug() << "window size change" << "preview_w" << area.width() << "preview_h" << area.height();
    closePrompt();
}
