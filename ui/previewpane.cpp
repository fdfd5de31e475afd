/*
 * Drives the preview area. start replaces any running worker with a new one wrapped in a
 * WorkerRunner and keeps that worker's hand-over. The worker's pictures and busy reports pass
 * through the hand-over and are re-emitted as this object's signals only until it is closed; show
 * then puts a picture on the label only while m_running holds. m_running follows the user's start
 * and stop, while hasWorker tracks the runner, which can outlive the worker's own end.
 */
#include "ui/previewpane.h"

#include <QDebug>
#include <QLabel>
#include <QMovie>

#include "app/workerrunner.h"
#include "preview/previewhandover.h"
#include "preview/videostreamthread.h"
#include "ui/moviestopwhenhidden.h"
#include "ui/previewlabel.h"

namespace {

// The preview area is the window's width less the control column and margins.
const int kPreviewWidthOffset = 802;

// HoverMove counts too, so a pointer already over the picture when the preview starts running
// shows the stop icon on its next move.
bool isHoverOn(QEvent::Type type)
{
    return type == QEvent::HoverEnter || type == QEvent::HoverMove;
}

QMovie* loadingAnimation(const QString& file, QObject* parent)
{
    // Parented to the pane, so both animations go with it.
    auto* movie = new QMovie(file, QByteArray(), parent);
    // QMovie's speed is a percentage: 300 plays the animation three times as fast.
    movie->setSpeed(300);
    return movie;
}

}  // namespace

PreviewPane::PreviewPane(const PreviewWidgets& widgets, QObject* parent)
    : QObject(parent)
    , m_widgets(widgets)
    , m_loadingLight(loadingAnimation(QStringLiteral(":/qss/light/loading.gif"), this))
    , m_loadingDark(loadingAnimation(QStringLiteral(":/qss/dark/loading.gif"), this))
{
    m_widgets.loading->setScaledContents(true);
    m_widgets.loading->setMovie(m_loadingLight);
    m_widgets.loading->setStyleSheet(QStringLiteral("border:0px"));
    MovieStopWhenHidden::install(m_widgets.loading);
    m_widgets.busy->hide();
    // Without WA_Hover these labels get no hover events for showHover to act on.
    for (QLabel* hovered : std::initializer_list<QLabel*>{m_widgets.stopIcon, m_widgets.startIcon, m_widgets.picture})
        hovered->setAttribute(Qt::WA_Hover);
}

PreviewPane::~PreviewPane()
{
    // The worker is stopped before the pane that receives its pictures goes.
    stopWorker();
}

void PreviewPane::setDarkTheme(bool dark)
{
    m_dark = dark;
    m_widgets.loading->setMovie(currentLoading());
}

QSize PreviewPane::setFrameWidth(int frameWidth)
{
    const int width = frameWidth - kPreviewWidthOffset;
    // For a 1442-pixel frame the area is 640x360; any frame of 802 pixels or less gives 0x0.
    m_area = QSize(qMax(0, width), qMax(0, width * 9 / 16));
    // The label takes this size where the window has room for it. Its
    // minimum width stays 0: a fixed width would become the window's own
    // minimum, and the window could then never be made narrower again.
    m_widgets.picture->setMinimumSize(0, m_area.height());
    m_widgets.picture->setMaximumSize(m_area);
    // No hand-over exists before the first start; start gives it the current area.
    if (m_handOver)
        m_handOver->setDisplaySize(m_area);
    return m_area;
}

void PreviewPane::showLoading()
{
    m_widgets.startIcon->hide();
    currentLoading()->start();
    m_widgets.loading->show();
}

void PreviewPane::showStartIcon()
{
    currentLoading()->stop();
    m_widgets.loading->hide();
    m_widgets.startIcon->show();
}

void PreviewPane::start(const QString& cameraName, std::optional<PreviewInput> input)
{
    start(new VideoStreamThread(cameraName, std::move(input)));
}

void PreviewPane::start(VideoStreamThread* worker)
{
    // The old worker's hand-over is closed before m_handOver is replaced.
    stopWorker();
    m_handOver = worker->handOver();
    m_handOver->setDisplaySize(m_area);
    // A picture of a preview that has been stopped meanwhile is dropped
    // here, before it could reach the label.
    connect(worker, &VideoStreamThread::onReader, this, [this, handOver = m_handOver](QPixmap pixmap) {
        // Captured by value at connect time, so each worker's pictures are checked against its own
        // hand-over, not one set by a later start.
        if (handOver->take())
            emit picture(std::move(pixmap));
    });
    connect(worker, &VideoStreamThread::cameraBusy, this,
            [this, handOver = m_handOver](const QString& holders, bool sharable) {
        if (!handOver->isClosed())
            emit cameraBusy(holders, sharable);
    });
    m_widgets.busy->hide();
    m_runner = std::make_unique<WorkerRunner>(worker, QStringLiteral("preview"));
    m_runner->start();

    m_widgets.hintUp->hide();
    m_widgets.hintDown->hide();
    m_running = true;
    settleIcons();
}

bool PreviewPane::show(const QPixmap& picture)
{
    // False tells the caller the picture was not shown, because it was null or the preview was
    // stopped.
    if (picture.isNull() || !m_running)
        return false;
    m_widgets.picture->setPicture(picture);
    return true;
}

void PreviewPane::stopByUser()
{
    // Unlike cameraClosed, this leaves the last picture on the label.
    m_running = false;
    stopWorker();
}

void PreviewPane::cameraClosed()
{
    // A worker whose read failed (the bar was unplugged) may have ended
    // before this news came: its last picture is cleared all the same.
    if (m_running || hasWorker()) {
        stopWorker();
        clearPicture();
    }
    m_running = false;
}

void PreviewPane::showBusy(const QString& text)
{
    m_widgets.busy->setText(text);
    m_widgets.busy->show();
}

void PreviewPane::clearPicture()
{
    m_widgets.picture->clearPicture();
    m_widgets.hintUp->show();
    m_widgets.hintDown->show();
    // repaint, not update, so the cleared label is drawn before this returns.
    m_widgets.picture->repaint();
}

void PreviewPane::stopWorker()
{
    if (!m_runner)
        return;
    // Closed first, so pictures queued while the runner stops are dropped by the connected lambda.
    m_handOver->close();
    if (m_runner->isRunning()) {  // not a worker that ended on its own
        qDebug() << "stop camera!";
        m_runner->stop();
    }
    m_runner.reset();
}

bool PreviewPane::hasWorker() const
{
    return m_runner != nullptr;
}

void PreviewPane::settleIcons()
{
    m_widgets.loading->hide();
    if (m_running) {
        m_widgets.startIcon->hide();
    } else {
        m_widgets.stopIcon->hide();
        m_widgets.startIcon->show();
    }
}

void PreviewPane::showHover(QObject* watched, QEvent::Type type)
{
    if (watched == m_widgets.picture && m_running) {
        if (isHoverOn(type))
            m_widgets.stopIcon->show();
        else if (type == QEvent::HoverLeave)
            m_widgets.stopIcon->hide();
    } else if (watched == m_widgets.startIcon) {
        if (isHoverOn(type))
            m_widgets.startIcon->setStyleSheet(
                QStringLiteral("background-image:url(:/qss/light/camera_disable-hover.png)"));
        else if (type == QEvent::HoverLeave)
            m_widgets.startIcon->setStyleSheet(QStringLiteral("background-image:url(:/qss/light/camera_disable.png)"));
    } else if (watched == m_widgets.stopIcon) {
        if (isHoverOn(type))
            m_widgets.stopIcon->setStyleSheet(QStringLiteral("background-image:url(:/qss/light/icon-stop-hover.png)"));
        else if (type == QEvent::HoverLeave)
            m_widgets.stopIcon->setStyleSheet(QStringLiteral("background-image:url(:/qss/light/icon-stop.png)"));
    }
}
