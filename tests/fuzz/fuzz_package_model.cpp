// The package's system image: any content, read through the 5 MiB window,
// gives one of the catalogue's model indexes or none. (The archive reader
// has a target of its own, fuzz_package_archive.)
//
// Input: the system image.
#include "tests/fuzz/fuzzinput.h"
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
    QByteArray content(reinterpret_cast<const char*>(data), int(size));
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
