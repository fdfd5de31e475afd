// The USB descriptor walker on arbitrary bytes, as a broken or hostile
// device could present them in sysfs: it never reads out of bounds, and it
// either accepts the input or says why not.
#include "platform/linux/usbdescriptors.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray descriptors = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    QVector<ExtensionUnitDescriptor> units;
    QString error;
    const bool accepted = findExtensionUnits(descriptors, &units, &error);
    if (accepted == !error.isEmpty() || (!accepted && !units.isEmpty()))
        std::abort();
    return 0;
}
