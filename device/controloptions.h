#pragma once

#include <QString>
#include <QVector>

// The selectors of the Video page: ordered (device value, label) rows. A
// selector's item index is the row's position; the device value is what is
// sent to the camera and is kept as the item's data.
struct ControlOption
{
    int value;
    QString label;
};
using OptionTable = QVector<ControlOption>;

namespace ControlOptions {

OptionTable powerLineFrequency(bool chinese);
OptionTable trackingMode(bool chinese);
OptionTable trackingEffect(bool chinese);
OptionTable trackingSpeed(bool chinese);
// Values are the zoom factor times 100 (150 for "1.5x").
OptionTable maximumZoom();

// Position of the first row holding the value, or -1 (a selector given -1
// shows no current item).
int indexOfValue(const OptionTable& table, int value);

// Device value of the row at the index; false when the index lies outside
// the table (the handlers then send nothing).
bool valueAt(const OptionTable& table, int index, int* value);

}  // namespace ControlOptions
