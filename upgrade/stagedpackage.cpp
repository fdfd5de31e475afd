#include "upgrade/stagedpackage.h"

#include "upgrade/removetree.h"
#include "upgrade/upgradetext.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QVector>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char RunPrefix[] = "run-";

int openFolder(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The parent's own lock, held while run folders are made and leftovers
// looked for: a folder just made, not yet locked, is never taken for a
// leftover. Held for milliseconds; after two seconds the run goes on without.
class ParentLock {
public:
    explicit ParentLock(const QString& parent) : m_fd(openFolder(parent))
    {
        QElapsedTimer waited;
        waited.start();
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (waited.elapsed() > 2000) {
                qWarning().noquote() << "package: the folder" << parent << "stays locked; going on without its lock";
                break;
            }
            QThread::msleep(10);
        }
    }
    ~ParentLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ParentLock(const ParentLock&) = delete;
    ParentLock& operator=(const ParentLock&) = delete;

private:
    int m_fd;
};

struct Leftover {
    QString path;
    int lock;
};

// The run folders below `parent` that are this user's and whose run is gone
// (their lock is free), each returned locked.
QVector<Leftover> lockLeftovers(const QString& parent)
{
    QVector<Leftover> leftovers;
    const QStringList names = QDir(parent).entryList({QLatin1String(RunPrefix) + '*'},
                                                     QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString path = parent + '/' + name;
        const int fd = openFolder(path);
        struct stat status = {};
        if (fd >= 0 && ::fstat(fd, &status) == 0 && status.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            leftovers.append({path, fd});
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    return leftovers;
}

void removeLocked(const QString& path, int lock)
{
    // Removed while locked: no other run takes it for its own leftover.
    removetree::removeTree(path);
    ::close(lock);
}

}  // namespace

StagedPackage::StagedPackage(const QString& parentFolder)
{
    if (!QDir().mkpath(parentFolder)) {
        m_error = upgradeText(QT_TRANSLATE_NOOP("Upgrade", "cannot create the folder ")) + parentFolder;
        return;
    }
    QVector<Leftover> leftovers;
    {
        ParentLock parentLock(parentFolder);
        leftovers = lockLeftovers(parentFolder);
        QByteArray pattern = QFile::encodeName(parentFolder + '/' + QLatin1String(RunPrefix) + QStringLiteral("XXXXXX"));
        if (!::mkdtemp(pattern.data())) {
            m_error = upgradeText(QT_TRANSLATE_NOOP("Upgrade", "cannot create a folder in %1: %2"))
                .arg(parentFolder, systemErrorText(errno));
        } else {
            m_path = QFile::decodeName(pattern);
            m_lock = openFolder(m_path);
            if (m_lock < 0 || ::flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
                m_error = upgradeText(QT_TRANSLATE_NOOP("Upgrade", "cannot lock the folder %1: %2"))
                    .arg(m_path, systemErrorText(errno));
                if (m_lock >= 0)
                    ::close(m_lock);
                m_lock = -1;
                removetree::removeTree(m_path);
            }
        }
    }
    for (const Leftover& leftover : leftovers) {
        qInfo().noquote() << "package: removing the folder of a run that ended without removing it:" << leftover.path;
        removeLocked(leftover.path, leftover.lock);
    }
}

StagedPackage::~StagedPackage()
{
    if (m_lock >= 0)
        removeLocked(m_path, m_lock);
}
