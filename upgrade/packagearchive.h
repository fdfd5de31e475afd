#pragma once

#include "platform/failure.h"

#include <QString>
#include <QtGlobal>

#include <atomic>

// Unpacks an upgrade package (a zip archive: stored, deflated, zip64) with
// libarchive, in one reading of one open file: what is checked afterwards is
// exactly what was written. An archive is untrusted input, so every entry
// lands below the output folder as a plain file or folder (links, absolute
// paths and ".." steps are refused), and the bounds are counted on the bytes
// and entries really written: the unpacking stops the moment one is passed.
// Whatever the outcome, a failed unpacking leaves the output folder empty.
namespace packagearchive {

// A package holds a dozen entries and a few tens of MiB; these bounds leave
// a wide margin and keep a hostile archive from filling the disk.
struct Bounds {
    int entries = 4096;
    qint64 totalBytes = qint64(1) << 30;
    // The largest file: the largest image a script may send.
    qint64 entryBytes = qint64(256) << 20;
};

struct Result {
    // Why the archive was not unpacked; Kind::None when it was.
    // BadFile: not a zip, damaged, an unsafe name or entry, a bound passed,
    // or an entry that needs a password (with the message that says so).
    // CannotWrite: the output folder refused a write; `code` is the errno
    // (ENOSPC or EDQUOT: the disk or the user's quota is full).
    // Stopped: cancelled.
    Failure failure;
    int entries = 0;     // written, folders included
    qint64 bytes = 0;    // written
    bool ok() const { return !failure.failed(); }
};

// Unpacks the archive open for reading at `archiveFd` (read from its start,
// never reopened) into `outputFolder`, an empty folder that exists.
// `cancel`, when it turns true, ends the unpacking within a tenth of a
// second with Kind::Stopped.
Result unpack(int archiveFd, const QString& outputFolder, const std::atomic_bool* cancel = nullptr,
              const Bounds& bounds = Bounds());

// The same for the file `archivePath`, opened once; a path that is not a
// regular file is a BadFile.
Result unpackFile(const QString& archivePath, const QString& outputFolder, const std::atomic_bool* cancel = nullptr,
                  const Bounds& bounds = Bounds());

}  // namespace packagearchive
