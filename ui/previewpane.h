#pragma once

#include <QEvent>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

#include "platform/videoinput.h"

class PreviewHandOver;
class PreviewLabel;
class QLabel;
class QMovie;
class VideoStreamThread;
class WorkerRunner;

// The preview area's labels, from the window's form.
struct PreviewWidgets
{
    PreviewLabel* picture;  // the pictures
    QLabel* startIcon;  // pressed to start the preview
    QLabel* stopIcon;   // shown over a running preview under the mouse; pressed to stop it
    QLabel* loading;    // the animation between the press and the start
    QLabel* hintUp;     // the two lines shown while there is no picture
    QLabel* hintDown;
    QLabel* busy;       // another program holds the camera
};

// The live preview in the window: the worker and its hand-over, the size of
// the preview area, whether the preview runs, the pictures, icons and the
// loading animation of the area's labels. The window forwards its preview
// slots here; the presses on the icons and the texts stay the window's.
class PreviewPane : public QObject
{
    Q_OBJECT

public:
    PreviewPane(const PreviewWidgets& widgets, QObject* parent = nullptr);
    ~PreviewPane() override;

    // The loading animation of the light or the dark theme.
    void setDarkTheme(bool dark);

    // The preview area for a window frame of this width: the width less the
    // control column and margins, at 16:9. The picture label takes it as
    // its largest size; a running worker is told.
    QSize setFrameWidth(int frameWidth);
    QSize area() const { return m_area; }

    // The press on the start icon: the loading animation until the start.
    void showLoading();
    // Back to the start icon without a start (no camera is open).
    void showStartIcon();
    // Starts a worker on the camera's capture input and runs the preview;
    // the start icon and the loading animation go.
    // A worker still running (a second start without a stop) is ended
    // first, so that only one reads the camera.
    void start(const QString& cameraName, std::optional<PreviewInput> input);
    // The same with a worker made elsewhere (a benchmark's, on its own
    // stream); the pane owns it from now on.
    void start(VideoStreamThread* worker);
    // Shows a picture the worker handed over, sized for the area (the
    // label fits one that is not: the window was resized meanwhile); false
    // (nothing shown) for an empty one or one after the stop: the stop
    // keeps the last picture, the camera's close has cleared it.
    bool show(const QPixmap& picture);
    // The stop icon: the preview stops and keeps its last picture.
    void stopByUser();
    // The camera closes: the worker stops and its last picture goes.
    void cameraClosed();
    // Another program holds the camera: `text` says so until the next start.
    void showBusy(const QString& text);
    // The stop sequence. The wait is bounded: a thread that has not ended by
    // then is left to end on its own (its worker deletes itself as it ends).
    // Pictures still on their way are dropped.
    void stopWorker();
    // A worker has been started and not stopped; it may have ended on its
    // own (the camera went away).
    bool hasWorker() const;
    // The preview runs as the user sees it: started, and not stopped by the
    // stop icon or the camera's close.
    bool isRunning() const { return m_running; }

    // The icons that fit the preview's state: the start icon while stopped,
    // neither icon nor animation while running.
    void settleIcons();
    // Hover feedback of the picture (the stop icon) and of the two icons.
    void showHover(QObject* watched, QEvent::Type type);

signals:
    // A picture of the running preview, never one that comes after its stop.
    void picture(QPixmap pixmap);
    // Another program streams from the camera (`holders` names it, where
    // known); `sharable`: PipeWire offers the camera.
    void cameraBusy(QString holders, bool sharable);

private:
    QMovie* currentLoading() const { return m_dark ? m_loadingDark : m_loadingLight; }
    void clearPicture();

    PreviewWidgets m_widgets;
    QMovie* m_loadingLight;
    QMovie* m_loadingDark;
    bool m_dark = false;
    // Runs the preview's worker; none when no preview was started.
    std::unique_ptr<WorkerRunner> m_runner;
    // The running preview's pictures and size; closed by the stop.
    std::shared_ptr<PreviewHandOver> m_handOver;
    QSize m_area{0, 0};
    bool m_running = false;
};
