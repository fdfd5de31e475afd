#include "ui/mainwindow.h"

#include <QDebug>
#include <QEvent>
#include <QMouseEvent>
#include <QMovie>
#include <QResizeEvent>
#include <QTimer>

#include "preview/previewinputlookup.h"
#include "preview/videostreamthread.h"
#include "ui_mainwindow.h"

namespace {

// Between the click on the start icon and the start, the loading animation shows.
const int kStartDelayMs = 500;
// The preview area is the window's width less the control column and margins.
const int kPreviewWidthOffset = 802;
bool isHoverOn(QEvent::Type type)
{
    return type == QEvent::HoverEnter || type == QEvent::HoverMove;
}

}  // namespace

// Hover feedback of the preview's three labels and the left-button presses
// on the start and stop icons (the only presses the filter passes on).
void MainWindow::filterPreviewEvent(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress) {
        if (watched == ui->labelTips)
            startPreviewSoon();
        else if (watched == ui->labelStop)
            stopFromStopIcon();
        return;
    }
    if (watched == ui->labPreview && m_bPreviewRunning) {
        if (isHoverOn(type))
            ui->labelStop->show();
        else if (type == QEvent::HoverLeave)
            ui->labelStop->hide();
    } else if (watched == ui->labelTips) {
        if (isHoverOn(type))
            ui->labelTips->setStyleSheet(QStringLiteral("background-image:url(:/qss/light/camera_disable-hover.png)"));
        else if (type == QEvent::HoverLeave)
            ui->labelTips->setStyleSheet(QStringLiteral("background-image:url(:/qss/light/camera_disable.png)"));
    } else if (watched == ui->labelStop) {
        if (isHoverOn(type))
            ui->labelStop->setStyleSheet(QStringLiteral("background-image:url(:/qss/light/icon-stop-hover.png)"));
        else if (type == QEvent::HoverLeave)
            ui->labelStop->setStyleSheet(QStringLiteral("background-image:url(:/qss/light/icon-stop.png)"));
    }
}

void MainWindow::startPreviewSoon()
{
    ui->labelTips->hide();
    (m_styleIndex != 0 ? m_loadingDark : m_loadingLight)->start();
    ui->labelloading->show();
    QTimer::singleShot(kStartDelayMs, this, &MainWindow::slotStartPreview);
}

void MainWindow::slotStartPreview()
{
    if (!m_bCameraOpen) {
        (m_styleIndex != 0 ? m_loadingDark : m_loadingLight)->stop();
        ui->labelloading->hide();
        ui->labelTips->show();
        return;
    }
    reloadSliders();

    // A preview still running (a second start without a stop) is ended
    // first, so that only one worker reads the camera.
    stopPreviewWorker();
    auto* worker = new VideoStreamThread(m_cameraName, previewInputFor(m_cameraName, m_cameraId));
    m_previewHandOver = worker->handOver();
    m_previewHandOver->setDisplaySize(QSize(m_previewWidth, m_previewHeight));
    // A picture of a preview that has been stopped meanwhile is dropped
    // here, before it could touch the label.
    connect(worker, &VideoStreamThread::onReader, this, [this, handOver = m_previewHandOver](QPixmap pixmap) {
        if (handOver->take())
            slotOnReader(std::move(pixmap));
    });
    connect(worker, &VideoStreamThread::cameraBusy, this, [this, handOver = m_previewHandOver](const QString& holders) {
        if (!handOver->isClosed())
            showCameraBusy(holders);
    });
    ui->labPreviewBusy->hide();
    m_previewRunner = std::make_unique<WorkerRunner>(worker, QStringLiteral("preview"));
    m_previewRunner->start();

    ui->labPreview_up->hide();
    ui->labPreview_down->hide();
    m_bPreviewRunning = true;
    setControlsEnabled(true);
}

// The pictures come sized for the label; only one that no longer fits (the
// window was resized meanwhile) is scaled here. One that comes after the
// stop or the camera's loss leaves the label as it is: the stop keeps the
// last picture, the camera's close has cleared it.
void MainWindow::slotOnReader(QPixmap qpixmap)
{
    if (qpixmap.isNull() || m_bCameraAbsent || !m_bPreviewRunning) {
        qDebug() << "Discarding the data";
        return;
    }
    const QSize area(m_previewWidth, m_previewHeight);
    if (qpixmap.size() != qpixmap.size().scaled(area, Qt::KeepAspectRatio))
        qpixmap = qpixmap.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    ui->labPreview->setPixmap(qpixmap);
}

void MainWindow::clearPreviewPicture()
{
    ui->labPreview->clear();
    ui->labPreview_up->show();
    ui->labPreview_down->show();
    ui->labPreview->repaint();
}

// The stop sequence. The wait is bounded: a thread that has not ended by
// then is left to end on its own (its worker deletes itself as it ends).
void MainWindow::stopPreviewWorker()
{
    if (!m_previewRunner)
        return;
    m_previewHandOver->close();
    if (m_previewRunner->isRunning()) {  // not a worker that ended on its own
        qDebug() << "stop camera!";
        m_previewRunner->stop();
    }
    m_previewRunner.reset();
}

// Another program streams from the camera: the preview returns to its start
// icon and says who holds the camera; a new click tries again.
void MainWindow::showCameraBusy(const QString& holders)
{
    ui->labPreviewBusy->setText(
        holders.isEmpty()
            ? tr("The camera is in use by another program. Close that program, then start the preview again.")
            : tr("The camera is in use by another program: %1. Close it, then start the preview again.").arg(holders));
    ui->labPreviewBusy->show();
    stopFromStopIcon();
}

void MainWindow::stopFromStopIcon()
{
    m_bPreviewRunning = false;
    stopPreviewWorker();
    setControlsEnabled(true);
    ui->labelTips->show();
}

void MainWindow::stopCameraPreView()
{
    stopPreviewWorker();
    setControlsEnabled(true);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    const QRect frame = frameGeometry();
    m_previewWidth = frame.width() - kPreviewWidthOffset;
    m_previewHeight = m_previewWidth * 9 / 16;
    // The label takes this size where the window has room for it. Its
    // minimum width stays 0: a fixed width would become the window's own
    // minimum, and the window could then never be made narrower again.
    ui->labPreview->setMinimumSize(0, qMax(0, m_previewHeight));
    ui->labPreview->setMaximumSize(qMax(0, m_previewWidth), qMax(0, m_previewHeight));
    qDebug() << "preview_w:" << m_previewWidth << "width:" << frame.width() << "preview_h:" << m_previewHeight
             << "height:" << frame.height();
    qDebug() << "window size change" << "preview_w" << m_previewWidth << "preview_h" << m_previewHeight;
    if (m_previewHandOver)
        m_previewHandOver->setDisplaySize(QSize(m_previewWidth, m_previewHeight));
    closePrompt();
}
