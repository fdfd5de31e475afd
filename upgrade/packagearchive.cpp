/*
 * Unpacks a zip package from an open descriptor into an existing output folder, checking each
 * entry as it is read. unpack builds an Unpacker, whose run seeks the descriptor to its start,
 * hands libarchive the Source callbacks (readBlock, seekTo) and walks the headers. Each entry's
 * name is split into steps, its folders are opened or made with openat below one descriptor of the
 * output folder, and a file's data is written block by block. The counts m_written and m_bytes are
 * shared by all entries and checked against Bounds before each folder, file or block is created or
 * written. On any failure run empties the output folder before returning the Result.
 */
#include "upgrade/packagearchive.h"

#include "upgrade/removetree.h"
#include "upgrade/scriptplan.h"
#include "upgrade/upgradepackage.h"
#include "upgrade/upgradetext.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QList>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace packagearchive {

// The build fails unless the default per-entry bound equals the largest image a script may send,
// so the two limits cannot drift apart.
static_assert(Bounds().entryBytes == script::MaxImageSize, "a file of the package may be as large as an image");

namespace {

// The unit of reading: small enough that a stop is seen at once, large
// enough that the calls cost little next to the writing.
constexpr size_t BlockSize = 1024 * 1024;

// The archive file as libarchive reads it: through the one descriptor, with
// the stop looked at before every block.
struct Source {
    int fd = -1;
    const std::atomic_bool* cancel = nullptr;
    // One buffer reused for every read; the pointer handed to libarchive stays valid only until
    // the next readBlock call.
    std::vector<char> block = std::vector<char>(BlockSize);
};

// A null flag means the unpacking cannot be stopped.
bool cancelled(const std::atomic_bool* cancel)
{
    return cancel && cancel->load();
}

// libarchive's read callback. It checks the stop first, so a cancellation is seen at most one 1
// MiB block later. A read cut short by a signal is retried, and 0 at the file's end tells
// libarchive the data is over.
la_ssize_t readBlock(archive* reader, void* data, const void** block)
{
    auto* source = static_cast<Source*>(data);
    if (cancelled(source->cancel)) {
        archive_set_error(reader, ECANCELED, "cancelled");
        return ARCHIVE_FATAL;
    }
    ssize_t count = 0;
    do
        count = ::read(source->fd, source->block.data(), source->block.size());
    while (count < 0 && errno == EINTR);
    if (count < 0) {
        archive_set_error(reader, errno, "cannot read the archive: %s", std::strerror(errno));
        return ARCHIVE_FATAL;
    }
    *block = source->block.data();
    return count;
}

// The seekable zip reader jumps to the central directory at the end and back to each entry through
// this; a failed lseek becomes ARCHIVE_FATAL.
la_int64_t seekTo(archive*, void* data, la_int64_t offset, int whence)
{
    const off_t at = ::lseek(static_cast<Source*>(data)->fd, offset, whence);
    return at < 0 ? ARCHIVE_FATAL : at;
}

using Kind = Failure::Kind;

// Every refusal of the archive itself is a BadFile; `error` carries an errno when the system gave
// one, 0 otherwise.
Failure wrongFormat(const QString& reason, int error = 0)
{
    return Failure::of(Kind::BadFile, reason, QString(), error);
}

Failure cancelledUnpacking()
{
    return Failure::of(Kind::Stopped, upgradeText(QT_TRANSLATE_NOOP("Upgrade", "cancelled")));
}

// A failed write of the unpacking: the disk, or what the archive asked for.
Failure writeFailure(int error, const QString& outputFolder, const QString& entry)
{
    // Only a full disk or quota is the disk's doing; the errors after it come from names the
    // archive chose, so they are BadFile rather than CannotWrite.
    if (error == ENOSPC || error == EDQUOT)
        return Failure::of(Kind::CannotWrite, upgradeText(QT_TRANSLATE_NOOP("Upgrade", "not enough space in %1"))
            .arg(outputFolder), outputFolder, error);
    // Files are created with O_EXCL, so a second entry of the same name fails here instead of
    // overwriting the first.
    if (error == EEXIST)
        return wrongFormat(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "the entry %1 comes twice")).arg(entry));
    // E.g. "a" written as a file and then "a/b": opening "a" as a folder gives ENOTDIR.
    if (error == ENOTDIR || error == EISDIR || error == ELOOP)
        return wrongFormat(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "the entry %1 is both a file and a folder"))
            .arg(entry));
    if (error == ENAMETOOLONG)
        return wrongFormat(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "the entry %1 has a name too long")).arg(entry));
    // Anything else is the output folder's refusal, reported with the system's text.
    return Failure::of(Kind::CannotWrite,
                       upgradeText(QT_TRANSLATE_NOOP("Upgrade", "cannot write %1 in %2: %3"))
                           .arg(entry, outputFolder, systemErrorText(error)),
                       outputFolder, error);
}

// The steps of an entry's name: a backslash separates folders as a slash
// does (archives made on Windows write them); "." and empty steps go.
// Refused: absolute names, drive letters and ".." steps.
bool splitName(const QByteArray& name, QList<QByteArray>* steps, QString* why)
{
    const QString shown = QString::fromUtf8(name);
    // Only an ASCII letter then a colon counts, as in "C:x"; "1:x" stays an ordinary name.
    const bool driveLetter = name.size() >= 2 && name.at(1) == ':'
                             && ((name.at(0) >= 'A' && name.at(0) <= 'Z') || (name.at(0) >= 'a' && name.at(0) <= 'z'));
    if (name.startsWith('/') || name.startsWith('\\') || driveLetter) {
        *why = upgradeText(QT_TRANSLATE_NOOP("Upgrade", "an absolute path: ")) + shown;
        return false;
    }
    // E.g. a\.\b//c becomes a/./b//c and gives the steps a, b, c; any ".." step is refused, even
    // one that would stay inside.
    QByteArray normal = name;
    normal.replace('\\', '/');
    for (const QByteArray& step : normal.split('/')) {
        if (step == "..") {
            *why = upgradeText(QT_TRANSLATE_NOOP("Upgrade", "a path that leaves the folder: ")) + shown;
            return false;
        }
        if (!step.isEmpty() && step != ".")
            steps->append(step);
    }
    return true;
}

// One unpacking, used once through run: it owns the output folder's descriptor from unpackAll
// until destruction, and the running counts.
class Unpacker {
public:
    Unpacker(const QString& outputFolder, const std::atomic_bool* cancel, const Bounds& bounds)
        : m_folder(outputFolder), m_cancel(cancel), m_bounds(bounds)
    {
    }

    ~Unpacker()
    {
        if (m_root >= 0)
            ::close(m_root);
    }

    // The counts are returned even on failure, though removeWritten has by then deleted what they
    // count.
    Result run(int archiveFd)
    {
        Result result;
        result.failure = unpackAll(archiveFd);
        result.entries = m_written;
        result.bytes = m_bytes;
        if (result.ok())
            return result;
        // A stop is no failure of the package: only logged as itself.
        if (result.failure.kind == Kind::Stopped)
            qInfo().noquote() << "package: unpacking cancelled";
        else
            qWarning().noquote() << "package: unpacking refused:" << result.failure.what;
        // Runs after the counts are taken; a failed unpacking must leave the output folder empty.
        removeWritten();
        return result;
    }

private:
    Failure unpackAll(int archiveFd)
    {
        // Opened once without following a link; every later step is resolved from this descriptor
        // with openat, not from the path.
        m_root = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (m_root < 0)
            return writeFailure(errno, m_folder, upgradeText(QT_TRANSLATE_NOOP("Upgrade", "the folder")));
        // The caller's descriptor may sit anywhere; the zip reader needs it at offset 0.
        if (::lseek(archiveFd, 0, SEEK_SET) < 0)
            return wrongFormat(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "the archive cannot be read from its start: "))
                + systemErrorText(errno), errno);
        Source source;
        source.fd = archiveFd;
        source.cancel = m_cancel;
        std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(), archive_read_free);
        // Zip only, read by its central directory as every zip tool does;
        // no decompression filter, so a tar, a gzip or a 7z is no zip.
        archive_read_support_format_zip_seekable(reader.get());
        // `source` was declared first, so it outlives the reader, which is freed before it.
        archive_read_set_callback_data(reader.get(), &source);
        archive_read_set_read_callback(reader.get(), readBlock);
        archive_read_set_seek_callback(reader.get(), seekTo);
        // A file that is not a zip, or whose central directory cannot be read, fails here.
        if (archive_read_open1(reader.get()) != ARCHIVE_OK)
            return archiveFailure(reader.get(), upgradeText(QT_TRANSLATE_NOOP("Upgrade", "not a zip archive")));
        // `headers` counts every header, "." entries included, so an archive of endless entries
        // that write nothing still meets the entry bound.
        for (int headers = 0;;) {
            if (cancelled(m_cancel))
                return cancelledUnpacking();
            archive_entry* entry = nullptr;
            const int status = archive_read_next_header(reader.get(), &entry);
            if (status == ARCHIVE_EOF)
                break;
            // Warnings are let through; ARCHIVE_FAILED and ARCHIVE_FATAL end the unpacking.
            if (status < ARCHIVE_WARN)
                return archiveFailure(reader.get(), upgradeText(QT_TRANSLATE_NOOP("Upgrade", "a damaged archive")));
            if (++headers > m_bounds.entries)
                return wrongFormat(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "more than %1 entries"))
                    .arg(m_bounds.entries));
            const Failure failure = unpackEntry(reader.get(), entry);
            if (failure.failed())
                return failure;
        }
        // An archive of only "." entries writes nothing and is refused as empty.
        if (m_written == 0)
            return wrongFormat(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "no entries")));
        return Failure();
    }

    // Checked first: a stop makes readBlock fail with ECANCELED, and that must come back as
    // Stopped, not as a damaged archive.
    Failure archiveFailure(archive* reader, const QString& what)
    {
        if (cancelled(m_cancel))
            return cancelledUnpacking();
        // libarchive's own words go to the log; the reason is worded here,
        // with the system's error where one is behind it.
        const char* detail = archive_error_string(reader);
        if (detail)
            qWarning().noquote() << "package: libarchive:" << QString::fromLocal8Bit(detail);
        const int error = archive_errno(reader);
        // libarchive says EILSEQ for a format it does not read, EINVAL for a
        // misuse and -1 for anything else of its own.
        const bool systemError = error > 0 && error != EILSEQ && error != EINVAL;
        return systemError ? wrongFormat(what + QStringLiteral(": ") + systemErrorText(error), error) : wrongFormat(what);
    }

    Failure unpackEntry(archive* reader, archive_entry* entry)
    {
        // A name that is no UTF-8 could be written, but not found again by
        // name: the program reads file names as UTF-8.
        const char* utf8 = archive_entry_pathname_utf8(entry);
        const QByteArray name(utf8 ? utf8 : archive_entry_pathname(entry));
        const QString shown = QString::fromUtf8(name);
        // Decoding turns an invalid byte into a replacement character, which re-encodes
        // differently, so the round trip fails and the name is refused.
        if (!utf8 || shown.toUtf8() != name)
            return wrongFormat(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "an entry whose name is not UTF-8: ")) + shown);
        // Refused before anything is created for it, carrying the user message about passwords.
        if (archive_entry_is_encrypted(entry))
            return wrongFormat(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "the entry %1 is encrypted")).arg(shown))
                .saying(packageEncryptedMessage());
        QList<QByteArray> steps;
        QString why;
        if (!splitName(name, &steps, &why))
            return wrongFormat(why);
        // Hard links are refused as well as symbolic ones; neither is ever written.
        if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) || archive_entry_filetype(entry) == AE_IFLNK)
            return wrongFormat(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "a link: ")) + shown);
        // A trailing separator makes a folder even when the entry's type says regular file.
        const bool folder = archive_entry_filetype(entry) == AE_IFDIR || name.endsWith('/') || name.endsWith('\\');
        if (!folder && archive_entry_filetype(entry) != AE_IFREG)
            return wrongFormat(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "neither a file nor a folder: ")) + shown);
        // A name of only separators and "." steps is harmless as a folder and refused as a file.
        if (steps.isEmpty())
            return folder ? Failure()
                          : wrongFormat(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "an entry without a name")));
        // For a file the last step is its name and the rest are its folders; for a folder every
        // step is opened or made.
        const QByteArray last = folder ? QByteArray() : steps.takeLast();
        int parent = -1;
        // openFolders leaves `parent` set even when it fails partway, so it is closed here on both
        // paths.
        Failure failure = openFolders(steps, shown, &parent);
        if (!failure.failed() && !folder)
            failure = writeFile(reader, parent, last, shown);
        ::close(parent);
        return failure;
    }

    // Opens (creating what is missing) the folders `steps` below the output
    // folder, never through a link; `*folder` is then the innermost one.
    Failure openFolders(const QList<QByteArray>& steps, const QString& entry, int* folder)
    {
        *folder = ::dup(m_root);
        for (const QByteArray& step : steps) {
            // O_NOFOLLOW with O_DIRECTORY: a link or a file in the way fails instead of being
            // entered.
            int next = ::openat(*folder, step.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next < 0 && errno == ENOENT) {
                // Each folder made counts toward the entry bound, checked before mkdirat so no
                // more than `entries` things are created.
                if (m_written >= m_bounds.entries)
                    return wrongFormat(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "more than %1 entries"))
                        .arg(m_bounds.entries));
                // 0700 keeps the unpacked folders to the user, as 0600 does the files.
                if (::mkdirat(*folder, step.constData(), 0700) != 0)
                    return writeFailure(errno, m_folder, entry);
                ++m_written;
                // Reopened by name after mkdirat; O_NOFOLLOW still refuses a link put there
                // between the two calls.
                next = ::openat(*folder, step.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            }
            if (next < 0)
                return writeFailure(errno, m_folder, entry);
            ::close(*folder);
            *folder = next;
        }
        return Failure();
    }

    // Writes the entry's data block by block, counting the bytes written and
    // stopping before a bound would be passed.
    Failure writeFile(archive* reader, int folder, const QByteArray& name, const QString& entry)
    {
        // Checked before creating, as for folders: once 4096 entries are written, a further file
        // is refused and nothing new appears.
        if (m_written >= m_bounds.entries)
            return wrongFormat(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "more than %1 entries")).arg(m_bounds.entries));
        // O_EXCL never reuses an existing file, so a duplicate fails with EEXIST.
        const int file = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file < 0)
            return writeFailure(errno, m_folder, entry);
        ++m_written;
        qint64 entryBytes = 0;
        Failure failure;
        // Ends at the data's end, on a stop, a read error, a bound, or a failed write from
        // writeAll.
        while (!failure.failed()) {
            if (cancelled(m_cancel)) {
                failure = cancelledUnpacking();
                break;
            }
            // The block as libarchive holds it: no copy on the way.
            const void* block = nullptr;
            size_t count = 0;
            la_int64_t offset = 0;
            const int status = archive_read_data_block(reader, &block, &count, &offset);
            if (status == ARCHIVE_EOF)
                break;
            // Unlike the header loop, a warning here ends the entry too.
            if (status < ARCHIVE_OK) {
                failure = archiveFailure(reader,
                                         upgradeText(QT_TRANSLATE_NOOP("Upgrade", "the entry %1 cannot be unpacked"))
                                             .arg(entry));
                break;
            }
            // Blocks must follow one another: with 100 bytes written the next must start at offset
            // 100, so a jump (sparse data) is refused.
            if (offset != entryBytes) {
                failure = wrongFormat(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "the entry %1 has holes")).arg(entry));
                break;
            }
            // Checked before writing, so a file never grows past the bound: with 255 MiB written,
            // a 2 MiB block makes 257 MiB and none of it is written.
            if (entryBytes + qint64(count) > m_bounds.entryBytes) {
                failure = wrongFormat(
                    upgradeText(QT_TRANSLATE_NOOP("Upgrade", "the entry %1 unpacks to more than %2 bytes"))
                        .arg(entry).arg(m_bounds.entryBytes));
                break;
            }
            // m_bytes runs across entries: five files of 250 MiB pass 1024 MiB partway through the
            // fifth, which stops there.
            if (m_bytes + qint64(count) > m_bounds.totalBytes) {
                failure = wrongFormat(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "more than %1 bytes unpacked"))
                    .arg(m_bounds.totalBytes));
                break;
            }
            failure = writeAll(file, static_cast<const char*>(block), count, entry);
            entryBytes += qint64(count);
            m_bytes += qint64(count);
        }
        // close can report a delayed write error; it is kept only when nothing failed before it.
        if (::close(file) != 0 && !failure.failed())
            failure = writeFailure(errno, m_folder, entry);
        return failure;
    }

    Failure writeAll(int file, const char* data, size_t count, const QString& entry)
    {
        // write may take less than asked, so it loops; a signal retries, and a write of zero bytes
        // is taken as a full disk.
        for (size_t done = 0; done < count;) {
            const ssize_t written = ::write(file, data + done, count - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return writeFailure(written < 0 ? errno : ENOSPC, m_folder, entry);
            done += size_t(written);
        }
        return Failure();
    }

    // Everything in the output folder goes; links are removed, never followed.
    void removeWritten()
    {
        // Nothing to remove when the folder never opened; a partial removal is only logged, and
        // the Result keeps the unpacking's own failure.
        if (m_root >= 0 && !removetree::removeContents(m_root))
            qWarning().noquote() << "package: cannot remove everything unpacked in" << m_folder;
    }

    const QString m_folder;
    const std::atomic_bool* m_cancel;
    const Bounds m_bounds;
    // -1 until unpackAll opens the output folder.
    int m_root = -1;
    // Folders and files created, held to Bounds::entries.
    int m_written = 0;
    // Data bytes written over all files, held to Bounds::totalBytes.
    qint64 m_bytes = 0;
};

}  // namespace

// The Unpacker lives for this call only, so its folder descriptor is closed on return; the archive
// descriptor stays the caller's to close.
Result unpack(int archiveFd, const QString& outputFolder, const std::atomic_bool* cancel, const Bounds& bounds)
{
    return Unpacker(outputFolder, cancel, bounds).run(archiveFd);
}

Result unpackFile(const QString& archivePath, const QString& outputFolder, const std::atomic_bool* cancel,
                  const Bounds& bounds)
{
    // Not blocking on a FIFO; a regular file is all a package can be.
    const int fd = ::open(QFile::encodeName(archivePath).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat status = {};
    // Only a regular file reaches libarchive: a folder, device or FIFO is refused here.
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        // The errno applies only to a failed open; a file that is not regular carries 0, since no
        // call failed.
        const int error = fd < 0 ? errno : 0;
        Result result;
        result.failure = Failure::of(Failure::Kind::BadFile,
                                     fd < 0 ? upgradeText(QT_TRANSLATE_NOOP("Upgrade", "cannot open %1: %2"))
                                                  .arg(archivePath, systemErrorText(error))
                                            : upgradeText(QT_TRANSLATE_NOOP("Upgrade", "%1 is not a regular file"))
                                                  .arg(archivePath),
                                     archivePath, error);
        qWarning().noquote() << "package:" << result.failure.what;
        if (fd >= 0)
            ::close(fd);
        return result;
    }
    // The descriptor is closed here whatever unpack returns.
    const Result result = unpack(fd, outputFolder, cancel, bounds);
    ::close(fd);
    return result;
}

}  // namespace packagearchive
