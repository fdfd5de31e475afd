/*
 * Appends the camera-sharing lines to `oriactl check`. The first line always reports whether
 * PipeWire runs. Only when it does, each camera node of each bar adds a line that names the
 * PipeWire node offering it, looked up by node path in facts.sharedCameras. Every line is marked
 * ok. Each node line carries the bar's port, so the check command indents it under its bar.
 */
#include "cli/camerasharingcheck.h"

#include "cli/oriactllanguage.h"
#include "platform/setupfacts.h"

void appendCameraSharingLines(QVector<CheckLine>& lines, const SetupFacts& facts, const QVector<UsbDeviceFacts>& bars)
{
    lines.append({QStringLiteral("PipeWire"), true,
                  facts.cameraSharingFound
                      ? oriactlText("found: the preview shares the cameras it offers with other programs")
                      : oriactlText("not running for this user: the preview reads the camera directly, which "
                                    "keeps other programs from it meanwhile"),
                  QString(), QString()});
    if (!facts.cameraSharingFound)
        return;
    for (const UsbDeviceFacts& bar : bars) {
        for (const NodeFacts& node : bar.nodes) {
            if (node.kind != NodeFacts::Kind::Camera)
                continue;
            // value() gives an empty string for a node PipeWire does not offer, which selects the
            // "none" text.
            const QString shared = facts.sharedCameras.value(node.node);
            lines.append({QStringLiteral("PipeWire node of ") + node.node, true,
                          shared.isEmpty() ? oriactlText("none: the preview reads the camera directly")
                                           : oriactlText("%1: the preview shares the camera").arg(shared),
                          QString(), bar.port});
        }
    }
}
