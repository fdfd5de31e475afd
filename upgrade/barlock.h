#pragma once

#include <QString>

// The upgrade lock of one bar, shared by every process of the user: a file
// in the user's runtime folder, named from the bar's id, held with flock.
// The system releases it when the process ends, even by a crash.
class BarLock {
public:
    explicit BarLock(const QString& barId);
    ~BarLock();
    BarLock(const BarLock&) = delete;
    BarLock& operator=(const BarLock&) = delete;

    // Takes the lock without waiting; false while another holder has it.
    bool tryLock();
    QString path() const { return m_path; }

    // The id of the one bar in a boot stage that a recovery upgrades: such a
    // bar does not tell which of the listed bars it was.
    static QString bootLoaderId() { return QStringLiteral("boot-loader"); }

private:
    QString m_path;
    int m_fd = -1;
};
