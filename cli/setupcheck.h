#pragma once

#include <QString>
#include <QVector>

class MassStoragePort;
class SetupPort;

// What `oriactl check` reports: one line per thing a person looks at before
// an upgrade on a new computer, "ok" or what is wrong and how to fix it.
struct CheckLine {
    QString subject;  // "udev rules", "kernel module sg", "camera /dev/video0", ...
    bool ok = true;
    QString detail;  // what was found
    QString fix;     // empty when ok
    QString bar;     // the bar's USB port, for the lines about one bar
};

// The checks: the device rules, the kernel modules, and for each bar plugged
// in (as a camera, or in a boot stage) its nodes, whether this user may open
// them, and its USB power setting.
QVector<CheckLine> checkSetup(SetupPort& setup, MassStoragePort& massStorage, int productFamily);
