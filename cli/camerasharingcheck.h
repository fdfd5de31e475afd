#pragma once

#include "cli/setupcheck.h"

#include <QVector>

struct SetupFacts;
struct UsbDeviceFacts;

// `oriactl check`'s lines on camera sharing: whether PipeWire runs for this
// user, and for each bar whether it offers the bar's camera (the preview
// then shares it with other programs; else it reads the camera alone).
// Never a fault: without PipeWire the preview works as well, one program at
// a time.
void appendCameraSharingLines(QVector<CheckLine>& lines, const SetupFacts& facts,
                              const QVector<UsbDeviceFacts>& bars);
