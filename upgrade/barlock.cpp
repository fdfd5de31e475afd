#include "upgrade/barlock.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
QString runtimeFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return xdg.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : xdg;
}
}  // namespace

RuntimeLock::RuntimeLock(const QString& fileName)
    : m_path(QDir(runtimeFolder()).filePath(fileName))
{
}

RuntimeLock::~RuntimeLock()
{
    unlock();
}

bool RuntimeLock::tryLock()
{
    if (m_fd < 0)
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        qWarning().noquote() << "cannot open the lock" << m_path;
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
