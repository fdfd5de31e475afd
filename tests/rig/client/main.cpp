// rig-client: runs the project's Linux camera layer inside the rig's guest
// against the kernel's uvcvideo and the simulated bar behind it. Prints one
// "CHECK PASS|FAIL" line per check; exits 0 only when every check passed.
//
// Usage: rig-client [--family N]

#include "capture_node.h"
#include "checklist.h"
#include "enumeration_checks.h"
#include "extension_checks.h"
#include "frame_checks.h"
#include "property_checks.h"

#include "platform/linux/linuxplatform.h"
#include "platform/platform.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int family = 1;
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--family"));
    if (at >= 0 && at + 1 < args.size())
        family = args.at(at + 1).toInt();
    const bool autoUpdate = !args.contains(QStringLiteral("--no-auto-update"));

    const std::unique_ptr<Platform> platform = createLinuxPlatform();
    rig::Checklist checks;
    DShowCameraWrapper cameras(platform->videoInputs());
    if (const auto bar = rig::checkEnumeration(checks, cameras, family)) {
        rig::checkVideoProperties(checks, cameras, *bar);
        rig::checkExtensionUnit(checks, platform->mediaSources(), cameras, *bar, autoUpdate);
        cameras.ReleaseCamera();
        const QString node = rig::captureNode(bar->name);
        if (checks.check("stream: the bar's capture node", !node.isEmpty(), node.toStdString()))
            rig::checkMjpegFrames(checks, node.toStdString(), 5);
        rig::checkUpgradeEntry(checks, platform->mediaSources(), *bar);
    }
    std::printf("rig-client: %d of %d checks failed\n", checks.failures(), checks.total());
    return checks.failures() ? 1 : 0;
}
