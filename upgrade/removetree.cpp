#include "upgrade/removetree.h"

#include <QByteArray>
#include <QFile>
#include <QVector>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace removetree {

namespace {

int openFolderAt(int parent, const char* name)
{
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Removes every entry of the folder but its folders; the name of the first
// folder found goes to `folderName` (empty when there is none).
bool removeFilesIn(int folder, QByteArray* folderName)
{
    folderName->clear();
    const int listing = ::dup(folder);
    DIR* stream = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!stream) {
        if (listing >= 0)
            ::close(listing);
        return false;
    }
    // The copy shares the descriptor's position, which an earlier listing
    // of the same descriptor left at the end.
    ::rewinddir(stream);
    bool removed = true;
    while (const dirent* entry = ::readdir(stream)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (::unlinkat(folder, entry->d_name, 0) == 0)
            continue;
        if (errno == EISDIR && folderName->isEmpty())
            *folderName = entry->d_name;
        else if (errno != EISDIR)
            removed = false;
    }
    ::closedir(stream);
    return removed;
}

}  // namespace

bool removeContents(int folder)
{
    int current = ::dup(folder);
    QVector<QByteArray> below;  // the names from `folder` down to `current`
    bool removed = current >= 0;
    while (current >= 0) {
        QByteArray sub;
        removed = removeFilesIn(current, &sub) && removed;
        const int next = sub.isEmpty() ? -1 : openFolderAt(current, sub.constData());
        if (next >= 0) {
            ::close(current);
            current = next;
            below.append(sub);
            continue;
        }
        if (!sub.isEmpty()) {
            // A folder that cannot be opened stays, and so does its parent.
            removed = false;
        }
        if (below.isEmpty() || !sub.isEmpty()) {
            ::close(current);
            current = -1;
            break;
        }
        const int parent = openFolderAt(current, "..");
        ::close(current);
        current = parent;
        if (current >= 0 && ::unlinkat(current, below.takeLast().constData(), AT_REMOVEDIR) != 0) {
            ::close(current);
            current = -1;
            removed = false;
        }
    }
    if (current >= 0)
        ::close(current);
    return removed;
}

bool removeTree(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::unlink(name.constData()) == 0)
        return true;
    const int folder = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return errno == ENOENT;
    removeContents(folder);
    ::close(folder);
    return ::rmdir(name.constData()) == 0;
}

}  // namespace removetree
