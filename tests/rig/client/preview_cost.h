// What a shown picture of the live preview costs the processor, as the
// window pays it: this program's whole process (the worker, the PipeWire
// stream's thread where there is one, the hand-over) and the session's
// daemons that carry the camera's frames to it, over the same interval.
// Measured, not judged: a TCG guest's pace follows the host's load.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class VideoInputPort;

namespace rig {

struct PreviewCost {
    struct Daemon {
        QString name;
        int processes = 0;  // of that name when the interval began
        qint64 cpuMs = 0;
    };
    int pictures = 0;  // shown in the interval
    qint64 intervalMs = 0;
    qint64 programCpuMs = 0;
    std::vector<Daemon> daemons;
    std::string failure;  // why nothing was measured; empty when measured
};

// Both paths are measured over the same time.
constexpr int kPreviewCostIntervalMs = 10000;

// Processor time of this whole program so far, in milliseconds.
qint64 ownCpuMs();

// Runs a preview of the camera for `intervalMs` once it shows pictures,
// each picture only counted, and takes the processor time of this program
// and of the processes named `daemons` over that interval.
PreviewCost measurePreviewCost(VideoInputPort &inputs, const QString &cameraName, const QStringList &daemons,
                               int intervalMs = kPreviewCostIntervalMs);

// One "MEASURE preview cost PATH: ..." line on the console.
void printPreviewCost(const std::string &path, const PreviewCost &cost);

} // namespace rig
