#pragma once

#include <QString>

#include <optional>

// A lock shared by every process of the user: a file in a folder of the
// program's own, "velquarin-oria" in the user's runtime folder (or, without
// one, "velquarin-oria/locks" in the user's cache folder), held with flock.
// The folder must be the user's own and closed to others; neither it nor the
// file is opened through a link. The system releases the lock when the
// process ends, even by a crash.
class RuntimeLock {
public:
    explicit RuntimeLock(const QString& fileName);
    ~RuntimeLock();
    RuntimeLock(const RuntimeLock&) = delete;
    RuntimeLock& operator=(const RuntimeLock&) = delete;

    // Takes the lock without waiting; false while another holder has it, or
    // when the lock cannot be used (then `problem()` says why).
    bool tryLock();
    void unlock();
    QString path() const { return m_folder + QLatin1Char('/') + m_name; }
    // "cannot use the lock folder X: reason" after a tryLock() that could
    // not use the lock; empty otherwise.
    QString problem() const { return m_problem; }

    // Creates the folder when missing; false, with `problem` set, when it
    // cannot hold the user's locks (and sockets).
    static bool prepareFolder(QString* problem = nullptr);

private:
    QString m_folder;
    QString m_name;
    QString m_problem;
    int m_fd = -1;
};

// The upgrade lock of one bar, named from the bar's id.
class BarLock : public RuntimeLock {
public:
    explicit BarLock(const QString& barId);

    // The id of the one bar in a boot stage that a recovery upgrades: such a
    // bar does not tell which of the listed bars it was.
    static QString bootLoaderId() { return QStringLiteral("boot-loader"); }
};

// The locks an upgrade run holds. Every run passes through a boot loader,
// and bars in their boot loaders cannot be told apart (the transport takes
// the first one it finds), so one run at a time holds the boot loaders'
// lock; an upgrade of a listed bar holds that bar's lock too.
class UpgradeLocks {
public:
    enum class Outcome { Taken, BarBusy, BootLoaderBusy, FolderUnusable };

    // `barId` empty: a recovery of whatever bar is in its boot loader.
    Outcome take(const QString& barId);
    // Why the last take() found the locks unusable (FolderUnusable).
    QString problem() const { return m_problem; }

    // True while another holder (another process, say) runs an upgrade or a
    // recovery: a bar then found in its boot loader is that run's.
    static bool bootLoaderBusy();

private:
    std::optional<BarLock> m_bar;
    std::optional<BarLock> m_bootLoader;
    QString m_problem;
};
