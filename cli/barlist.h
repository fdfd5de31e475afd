#pragma once

#include "device/dshowcamerawrapper.h"

#include <QString>
#include <QStringList>
#include <QVector>

// A video bar the product family lists, as oriactl names it.
struct ListedBar {
    CameraEntry entry;  // entry.index is the BAR index `oriactl list` shows
    QString model;      // the catalogue's display name, or the shown name
    // What tells identical bars apart: the device id, which the platform
    // derives from the USB port the bar is plugged into.
    QString location() const { return entry.id; }
    QString displayName() const;
};

// The bars of the product family, in enumeration order.
QVector<ListedBar> listBars(int productFamily);

// Which bars a BAR argument names: an index from the list, a name (the full
// friendly name or the shown one) or a location (whole or a unique part).
// An empty argument names every bar.
QVector<ListedBar> matchBars(const QVector<ListedBar>& bars, const QString& argument);
