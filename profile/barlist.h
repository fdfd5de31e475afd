#pragma once

#include "device/dshowcamerawrapper.h"
#include "profile/barprofile.h"

#include <QString>
#include <QStringList>
#include <QVector>

// A video bar the product family lists, as oriactl names it.
struct ListedBar {
    CameraEntry entry;  // entry.index is the BAR index `oriactl list` shows
    QString model;      // the catalogue's display name, or the shown name
    QString displayName() const;
    // The device id, which the platform derives from the USB port the bar
    // is plugged into: the identity the window opens it by and its upgrade
    // lock is named after.
    QString deviceId() const { return entry.id; }
    // What its profiles are kept under.
    BarIdentity identity() const { return {model, entry.serial, entry.port}; }
};

// The bars of the product family, in enumeration order.
QVector<ListedBar> listBars(VideoInputPort& inputs, int productFamily);

// Which bars a BAR argument names: an index from the list, a name (the full
// friendly name or the shown one), a USB port path ("1-2.3") or a serial
// number, each whole. Every bar named one of these ways is a match, so that
// an argument that is one bar's index and another's serial names both. An
// empty argument names every bar.
QVector<ListedBar> matchBars(const QVector<ListedBar>& bars, const QString& argument);
