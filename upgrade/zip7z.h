#pragma once

#include <QObject>
#include <QString>

#include <atomic>

// Unpacks upgrade packages with the 7-Zip command-line program, run as a
// child process: "7z" beside the executable, or else the one on the path, or
// "7zz" (Debian 12's 7zip package has only that name).
// The archive is listed first and refused when an entry would land outside
// the output folder or is a link; an unpacking that fails or outlasts its
// bound leaves none of the archive's entries behind.
class Zip7z : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultBoundMs = 30000;

    // The tool is not carried in the program's resources; always true.
    static bool checkTool(QString& message);
    // Unpacks `archivePath` into `outputDirectory` (created when missing).
    // `message` gets the tool's standard output, or why nothing was
    // unpacked. True when the archive was unpacked whole. `boundMs` bounds
    // both the start and the run of each 7-Zip process; `cancel`, when it
    // turns true, ends a run within a tenth of a second.
    static bool extract(const QString& archivePath, const QString& outputDirectory, QString& message,
                        int boundMs = DefaultBoundMs, const std::atomic_bool* cancel = nullptr);

    // The first link (or anything but a file or a folder) below `folder`,
    // or empty: an unpacking may create what its listing did not show.
    static QString firstOddEntry(const QString& folder);

    // The 7-Zip program to run, or empty when there is none.
    static QString toolPath();
};
