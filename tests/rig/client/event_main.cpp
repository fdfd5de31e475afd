// rig-event-client: the window's way of following changes made elsewhere,
// run inside the rig's guest on the real uvcvideo. It binds the bar's
// capture node as the window does, subscribes to its control events, makes
// a change of its own (which must not come back to it), writes the file
// READY and waits for a change made by another program (v4l2-ctl in the
// guest) to arrive. One "CHECK PASS|FAIL" line per check; exits 0 only when
// every check passed.
//
// Usage: rig-event-client --ready FILE --expect-zoom VALUE

#include "checklist.h"

#include "device/dshowcamerawrapper.h"
#include "platform/linux/linuxplatform.h"
#include "platform/platform.h"
#include "platform/propertychanges.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kZoomId = 3;
constexpr int kFeedbackWaitMs = 1000;
constexpr int kChangeWaitMs = 30000;

QString argumentAfter(const QStringList &args, const QString &option)
{
    const int at = args.indexOf(option);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

// Runs the event loop until `done` or the time is up.
void waitFor(const std::function<bool()> &done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString readyFile = argumentAfter(args, QStringLiteral("--ready"));
    bool isNumber = false;
    const int expectedZoom = argumentAfter(args, QStringLiteral("--expect-zoom")).toInt(&isNumber);
    if (readyFile.isEmpty() || !isNumber) {
        std::fprintf(stderr, "usage: rig-event-client --ready FILE --expect-zoom VALUE\n");
        return 2;
    }

    const std::unique_ptr<Platform> platform = createLinuxPlatform();
    rig::Checklist checks;
    DShowCameraWrapper cameras(platform->videoInputs());
    QList<CameraEntry> entries;
    cameras.ListCameras(entries);
    std::unique_ptr<CaptureFilter> filter;
    if (!checks.check("events: the bar's capture node binds", !entries.isEmpty()
                          && cameras.BindPrivateCamera(entries.first().id, entries.first().name, filter)))
        return 1;
    const std::unique_ptr<PropertyChangeWatch> watch = filter->watchChanges();
    if (!checks.check("events: subscribed to the node's control events (VIDIOC_SUBSCRIBE_EVENT)", watch != nullptr))
        return 1;
    QList<PropertyChange> changes;
    QObject::connect(watch.get(), &PropertyChangeWatch::changed,
                     [&changes](const PropertyChange &change) { changes.append(change); });

    // The handle's own change: the driver keeps it from this handle's events.
    const int ownZoom = expectedZoom == 100 ? 200 : 100;
    checks.check("events: a zoom set through the same handle", cameras.SetProperty(*filter, VideoPropertyGroup::CameraControl,
                                                                                  kZoomId, ownZoom, false));
    waitFor([&changes] { return !changes.isEmpty(); }, kFeedbackWaitMs);
    checks.check("events: the handle's own change is not reported back to it", changes.isEmpty(),
                 std::to_string(changes.size()) + " events");

    QFile ready(readyFile);
    if (!ready.open(QIODevice::WriteOnly))
        return 1;
    ready.close();
    const auto zoomArrived = [&changes, expectedZoom] {
        for (const PropertyChange &change : changes) {
            if (change.group == VideoPropertyGroup::CameraControl && change.id == kZoomId && change.value == expectedZoom)
                return true;
        }
        return false;
    };
    QElapsedTimer timer;
    timer.start();
    waitFor(zoomArrived, kChangeWaitMs);
    checks.check("events: a zoom change made by another program reaches the subscribed handle", zoomArrived(),
                 "zoom " + std::to_string(expectedZoom) + " after " + std::to_string(timer.elapsed()) + " ms, "
                     + std::to_string(changes.size()) + " events");
    std::printf("rig-event-client: %d of %d checks failed\n", checks.failures(), checks.total());
    return checks.failures() ? 1 : 0;
}
