#pragma once

#include <QByteArray>
#include <QString>

class QCryptographicHash;
class QIODevice;

// The model marker of a package's system image ("miservice.ubifs").
namespace packagemodel {

constexpr int WindowSize = 5242880;  // 5 MiB
constexpr int LastStart = 5242859;   // the last start of a marker that counts

// Reads the device in blocks of the window size, each written from the start
// of one zeroed window: the last block read (possibly partial) followed by
// the rest of the block before it. Only this window is searched. Every byte
// read is added to `digest` when one is given.
QByteArray readWindow(QIODevice& image, QCryptographicHash* digest = nullptr);

// The model index of the first marker of the table found in the window
// (a start position up to 5,242,859), or -1.
int modelInWindow(const QByteArray& window);

// The firmware version the image names ("firmware_version=1.4.0"), or empty.
QString versionInWindow(const QByteArray& window);

}  // namespace packagemodel
