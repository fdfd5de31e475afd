#pragma once

#include <QByteArray>

class QIODevice;

// The model marker of a package's system image ("miservice.ubifs").
namespace packagemodel {

constexpr int WindowSize = 5242880;  // 5 MiB

// Reads the device in blocks of the window size, each written from the start
// of one zeroed window: the last block read (possibly partial) followed by
// the rest of the block before it. Only this window is searched.
QByteArray readWindow(QIODevice& image);

// The model index of the first marker of the table found in the window
// (a start position up to 5,242,859), or -1.
int modelInWindow(const QByteArray& window);

}  // namespace packagemodel
