// rig-client: runs the project's Linux camera layer inside the rig's guest
// against the kernel's uvcvideo and the simulated bar behind it. Prints one
// "CHECK PASS|FAIL" line per check; exits 0 only when every check passed.
//
// Usage: rig-client [--family N]

#include "checklist.h"
#include "enumeration_checks.h"
#include "extension_checks.h"
#include "frame_checks.h"
#include "property_checks.h"

#include "platform/linux/linuxplatform.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// The /dev node of the V4L2 device named `name` whose index is 0: the
// capture node of the USB video function (index 1 is its metadata node).
QString captureNode(const QString &name)
{
    const QDir nodes(QStringLiteral("/sys/class/video4linux"));
    for (const QString &node : nodes.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        auto attribute = [&](const char *file) {
            QFile f(nodes.filePath(node) + QLatin1Char('/') + QLatin1String(file));
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
        };
        if (attribute("name") == name && attribute("index") == QLatin1String("0"))
            return QStringLiteral("/dev/") + node;
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int family = 1;
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--family"));
    if (at >= 0 && at + 1 < args.size())
        family = args.at(at + 1).toInt();
    const bool autoUpdate = !args.contains(QStringLiteral("--no-auto-update"));

    const ScopedPlatform platform(createLinuxPlatform());
    rig::Checklist checks;
    DShowCameraWrapper cameras;
    if (const auto bar = rig::checkEnumeration(checks, cameras, family)) {
        rig::checkVideoProperties(checks, cameras, *bar);
        rig::checkExtensionUnit(checks, cameras, *bar, autoUpdate);
        cameras.ReleaseCamera();
        const QString node = captureNode(bar->name);
        if (checks.check("stream: the bar's capture node", !node.isEmpty(), node.toStdString()))
            rig::checkMjpegFrames(checks, node.toStdString(), 5);
        rig::checkUpgradeEntry(checks, *bar);
    }
    std::printf("rig-client: %d of %d checks failed\n", checks.failures(), checks.total());
    return checks.failures() ? 1 : 0;
}
