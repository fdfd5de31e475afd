#include "upgrade/barlock.h"

#include "upgrade/upgradetext.h"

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

// A folder of the program's own below the user's runtime folder; without
// one (XDG_RUNTIME_DIR unset, a cron job or an ssh session without a login
// manager) one in the user's cache folder. The runtime folder itself is
// never changed.
QString lockFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty())
        return xdg + QStringLiteral("/velquarin-oria");
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
           + QStringLiteral("/velquarin-oria/locks");
}

// Why the folder, open at `fd`, cannot hold this user's locks, or empty: it
// must be the user's own and closed to everyone else. Its mode is never
// changed: a folder open to others may already hold their files.
QString folderProblem(int fd)
{
    struct stat status = {};
    if (::fstat(fd, &status) != 0)
        return systemErrorText(errno);
    if (status.st_uid != ::geteuid())
        return upgradeText(QT_TRANSLATE_NOOP("Upgrade", "it belongs to another user (uid %1)")).arg(status.st_uid);
    if ((status.st_mode & 077) != 0)
        return upgradeText(QT_TRANSLATE_NOOP("Upgrade", "it is open to other users (mode %1)"))
            .arg(status.st_mode & 0777, 4, 8, QLatin1Char('0'));
    return QString();
}

// The folder opened without following a link, created 0700 when missing
// (its parent too for the cache folder; the runtime folder exists or is not
// ours to make); -1 with `problem` set unless it may hold the locks.
int openLockFolder(const QString& folder, QString* problem)
{
    const QByteArray path = QFile::encodeName(folder);
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        QDir().mkpath(QFileInfo(folder).path());
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        *problem = systemErrorText(errno);
        return -1;
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *problem = errno == ENOTDIR || errno == ELOOP
                       ? upgradeText(QT_TRANSLATE_NOOP("Upgrade", "it is a link or not a folder"))
                       : systemErrorText(errno);
        return -1;
    }
    *problem = folderProblem(fd);
    if (problem->isEmpty())
        return fd;
    ::close(fd);
    return -1;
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

bool RuntimeLock::prepareFolder(QString* problem)
{
    QString why;
    const int fd = openLockFolder(lockFolder(), &why);
    if (fd >= 0)
        ::close(fd);
    else if (problem)
        *problem = upgradeText(QT_TRANSLATE_NOOP("Upgrade", "cannot use the lock folder %1: %2"))
            .arg(lockFolder(), why);
    return fd >= 0;
}

bool RuntimeLock::tryLock()
{
    m_problem.clear();
    if (m_fd < 0) {
        QString why;
        const int folder = openLockFolder(m_folder, &why);
        if (folder < 0) {
            m_problem = upgradeText(QT_TRANSLATE_NOOP("Upgrade", "cannot use the lock folder %1: %2"))
                .arg(m_folder, why);
            qWarning().noquote() << m_problem;
            return false;
        }
        m_fd = ::openat(folder, QFile::encodeName(m_name).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        const int error = errno;
        ::close(folder);
        if (m_fd < 0) {
            m_problem = upgradeText(QT_TRANSLATE_NOOP("Upgrade", "cannot use the lock folder %1: %2: %3"))
                            .arg(m_folder, m_name, systemErrorText(error));
            qWarning().noquote() << m_problem;
            return false;
        }
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (const int error = errno; error != EWOULDBLOCK) {
        m_problem = upgradeText(QT_TRANSLATE_NOOP("Upgrade", "cannot use the lock folder %1: %2: %3"))
                        .arg(m_folder, m_name, systemErrorText(error));
        qWarning().noquote() << m_problem;
    }
    return false;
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
    m_problem.clear();
    if (!barId.isEmpty()) {
        m_bar.emplace(barId);
        if (!m_bar->tryLock()) {
            m_problem = m_bar->problem();
            m_bar.reset();
            return m_problem.isEmpty() ? Outcome::BarBusy : Outcome::FolderUnusable;
        }
    }
    m_bootLoader.emplace(BarLock::bootLoaderId());
    if (!m_bootLoader->tryLock()) {
        m_problem = m_bootLoader->problem();
        m_bootLoader.reset();
        m_bar.reset();
        return m_problem.isEmpty() ? Outcome::BootLoaderBusy : Outcome::FolderUnusable;
    }
    return Outcome::Taken;
}

bool UpgradeLocks::bootLoaderBusy()
{
    BarLock probe(BarLock::bootLoaderId());
    // Released again as the probe goes. A folder that cannot hold locks
    // holds no other run's either.
    return !probe.tryLock() && probe.problem().isEmpty();
}
