#pragma once

#include <QString>

#include <optional>

// A lock shared by every process of the user: a file in the user's runtime
// folder (or, without one, a private folder in the user's cache folder),
// held with flock. Neither the folder nor the file is opened through a link.
// The system releases it when the process ends, even by a crash.
class RuntimeLock {
public:
    explicit RuntimeLock(const QString& fileName);
    ~RuntimeLock();
    RuntimeLock(const RuntimeLock&) = delete;
    RuntimeLock& operator=(const RuntimeLock&) = delete;

    // Takes the lock without waiting; false while another holder has it.
    bool tryLock();
    void unlock();
    QString path() const { return m_folder + QLatin1Char('/') + m_name; }

private:
    QString m_folder;
    QString m_name;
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
    enum class Outcome { Taken, BarBusy, BootLoaderBusy };

    // `barId` empty: a recovery of whatever bar is in its boot loader.
    Outcome take(const QString& barId);

    // True while another holder (another process, say) runs an upgrade or a
    // recovery: a bar then found in its boot loader is that run's.
    static bool bootLoaderBusy();

private:
    std::optional<BarLock> m_bar;
    std::optional<BarLock> m_bootLoader;
};
