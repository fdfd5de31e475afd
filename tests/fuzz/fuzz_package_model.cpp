// The package's system image: any content, read through the 5 MiB window,
// gives one of the catalogue's model indexes or none. And 7-Zip's listing of
// any archive is either refused or names only entries inside the folder.
//
// Input: one byte choosing the reader (even: the system image, odd: the
// archive listing), then the content.
#include "tests/fuzz/fuzzinput.h"
#include "upgrade/archivelisting.h"
#include "upgrade/packagemodel.h"

#include <QBuffer>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const bool listing = input.byte() & 1;
    QByteArray content = input.bytes(size);
    if (listing) {
        const ArchiveListing checked = checkArchiveListing(content);
        if (checked.refusal.isEmpty()) {
            for (const QString& name : checked.topLevelNames)
                if (name.isEmpty() || name == QLatin1String("..") || name.startsWith('/') || name.contains('\\'))
                    std::abort();
        }
        return 0;
    }
    QBuffer image(&content);
    image.open(QIODevice::ReadOnly);
    const QByteArray window = packagemodel::readWindow(image);
    if (window.size() != packagemodel::WindowSize)
        std::abort();
    const int model = packagemodel::modelInWindow(window);
    if (model != -1 && model != 0 && (model < 2 || model > 5))
        std::abort();
    return 0;
}
