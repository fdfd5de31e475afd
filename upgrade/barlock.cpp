#include "upgrade/barlock.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The user's runtime folder; without one (XDG_RUNTIME_DIR unset, a cron job
// or an ssh session without a login manager) a folder of the user's own in
// the cache folder, never one that other users can write in.
QString lockFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty())
        return xdg;
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
           + QStringLiteral("/velquarin-oria/locks");
}

// The folder opened without following a link, created 0700 when missing;
// -1 unless it is the user's own and closed to everyone else.
int openLockFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    QDir().mkpath(QFileInfo(folder).path());
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        qWarning().noquote() << "cannot create the folder of the upgrade locks" << folder << ":" << qt_error_string(errno);
        return -1;
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status = {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || status.st_uid != ::geteuid()
        || ((status.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)) {
        qWarning().noquote() << "the folder of the upgrade locks" << folder
                             << "is not a folder of this user's own; no upgrade can be locked";
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

RuntimeLock::RuntimeLock(const QString& fileName)
    : m_folder(lockFolder()), m_name(fileName)
{
}

RuntimeLock::~RuntimeLock()
{
    unlock();
}

bool RuntimeLock::tryLock()
{
    if (m_fd < 0) {
        const int folder = openLockFolder(m_folder);
        if (folder < 0)
            return false;
        m_fd = ::openat(folder, QFile::encodeName(m_name).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        ::close(folder);
    }
    if (m_fd < 0) {
        qWarning().noquote() << "cannot open the lock" << path() << ":" << qt_error_string(errno);
        return false;
    }
    return ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
}

void RuntimeLock::unlock()
{
    if (m_fd >= 0)
        ::close(m_fd);  // releases the lock
    m_fd = -1;
}

// The id carries a device path; its hash makes a plain file name.
BarLock::BarLock(const QString& barId)
    : RuntimeLock(QStringLiteral("velquarin-oria-upgrade-%1.lock")
                      .arg(QString::fromLatin1(
                          QCryptographicHash::hash(barId.toUtf8(), QCryptographicHash::Sha1).toHex().left(16))))
{
}

UpgradeLocks::Outcome UpgradeLocks::take(const QString& barId)
{
    if (!barId.isEmpty()) {
        m_bar.emplace(barId);
        if (!m_bar->tryLock()) {
            m_bar.reset();
            return Outcome::BarBusy;
        }
    }
    m_bootLoader.emplace(BarLock::bootLoaderId());
    if (!m_bootLoader->tryLock()) {
        m_bootLoader.reset();
        m_bar.reset();
        return Outcome::BootLoaderBusy;
    }
    return Outcome::Taken;
}

bool UpgradeLocks::bootLoaderBusy()
{
    BarLock probe(BarLock::bootLoaderId());
    return !probe.tryLock();  // released again as the probe goes
}
