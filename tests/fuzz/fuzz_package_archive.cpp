// The package's archive reader: any bytes, unpacked with small bounds, end
// in bounded time with at most the bounds written, only plain files and
// folders inside the output folder, nothing beside it, and an empty folder
// and a reason when the archive is refused.
//
// Input: the archive's bytes.
#include "tests/fuzz/fuzzinput.h"
#include "upgrade/packagearchive.h"
#include "upgrade/removetree.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

packagearchive::Bounds bounds()
{
    packagearchive::Bounds small;
    small.entries = 64;
    small.totalBytes = 4 << 20;
    small.entryBytes = 1 << 20;
    return small;
}

// In memory where the system offers it: an unpacking per input.
QTemporaryDir* root()
{
    static QTemporaryDir folder(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                    ? QStringLiteral("/dev/shm/fuzz_package_archive-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/fuzz_package_archive-XXXXXX"));
    return &folder;
}

QString output()
{
    return root()->path() + QStringLiteral("/run");
}

QStringList besideTheOutput()
{
    return QDir(root()->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceLog();
    writeFuzzFile(root()->path() + QStringLiteral("/beside.txt"), "not the archive's");
    QDir().mkpath(output());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int archive = ::memfd_create("archive", MFD_CLOEXEC);
    if (archive < 0 || ::write(archive, data, size) != ssize_t(size))
        std::abort();
    const packagearchive::Result result = packagearchive::unpack(archive, output(), nullptr, bounds());
    ::close(archive);
    if (result.bytes > bounds().totalBytes || result.entries > bounds().entries)
        std::abort();
    if (besideTheOutput() != QStringList({QStringLiteral("beside.txt"), QStringLiteral("run")}))
        std::abort();
    qint64 bytes = 0;
    int entries = 0;
    QDirIterator it(output(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() || (!info.isFile() && !info.isDir()) || info.size() > bounds().entryBytes)
            std::abort();
        bytes += info.isFile() ? info.size() : 0;
        ++entries;
    }
    // Refused: nothing left, and the refusal says why. Unpacked: what was
    // counted is what is there.
    if (!result.ok() && (entries != 0 || result.failure.what.isEmpty()))
        std::abort();
    if (result.ok() && (bytes != result.bytes || entries != result.entries)) {
        std::fprintf(stderr, "found %lld bytes in %d entries, counted %lld in %d\n", bytes, entries, result.bytes,
                     result.entries);
        std::abort();
    }
    int folder = ::open(QFile::encodeName(output()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder < 0 || !removetree::removeContents(folder))
        std::abort();
    ::close(folder);
    return 0;
}
