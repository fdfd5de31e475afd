// rig-preview-client: runs the live preview's worker inside the rig's guest
// against the kernel's uvcvideo and the rig's camera, as the window runs it.
// Prints one "CHECK PASS|FAIL" line per check; exits 0 only when every check
// passed. Needs a Qt platform (the guest uses "offscreen").
//
// Usage: rig-preview-client --family N --device-pid PID [--pipewire FILE]
//        rig-preview-client --hold-camera NAME   (the second process of a check)
// With --pipewire the preview runs through the PipeWire daemon of the
// session (beside a second reader, whose frames go to FILE) instead.

#include "checklist.h"
#include "pipewire_checks.h"
#include "descriptors.h"
#include "preview_checks.h"

#include "platform/linux/linuxplatform.h"
#include "platform/platform.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

namespace {

int argumentAfter(const QStringList &args, const QString &option, int fallback)
{
    const int at = args.indexOf(option);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int holdAt = args.indexOf(QStringLiteral("--hold-camera"));
    if (holdAt > 0 && holdAt + 1 < args.size()) {
        const std::unique_ptr<Platform> platform = createLinuxPlatform();
        return rig::holdCamera(platform->videoInputs(), args.at(holdAt + 1));
    }
    const int family = argumentAfter(args, QStringLiteral("--family"), 1);
    const int devicePid = argumentAfter(args, QStringLiteral("--device-pid"), 0);
    const auto branding = rig::brandingOfFamily(family);
    if (!branding || devicePid <= 0) {
        std::fprintf(stderr, "usage: rig-preview-client --family N --device-pid PID\n");
        return 2;
    }

    const std::unique_ptr<Platform> platform = createLinuxPlatform();
    rig::Checklist checks;
    const QString cameraName = QString::fromStdString(branding->product);
    const int pipeWireAt = args.indexOf(QStringLiteral("--pipewire"));
    if (pipeWireAt > 0 && pipeWireAt + 1 < args.size())
        rig::checkPipeWirePreview(checks, platform->videoInputs(), cameraName, devicePid, args.at(pipeWireAt + 1));
    else
        rig::checkPreview(checks, platform->videoInputs(), cameraName, devicePid);
    std::printf("rig-preview-client: %d of %d checks failed\n", checks.failures(), checks.total());
    return checks.failures() ? 1 : 0;
}
