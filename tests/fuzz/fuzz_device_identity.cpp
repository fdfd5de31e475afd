// The camera identity: the device path built for a USB video function, the
// id cut out of a path and the vendor and product ids read back from it.
// A built path must give back the function's own ids; any other text must
// be handled without a fault.
#include "app/modelcatalogue.h"
#include "device/dshowcamerawrapper.h"
#include "platform/linux/devicepath.h"
#include "tests/fuzz/fuzzinput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    UsbVideoFunction function;
    function.vendorId = input.u16();
    function.productId = input.u16();
    function.interfaceNumber = input.byte();
    const int nodeIndex = input.byte();
    function.portPath = input.text();
    const QString path = usbCaptureDevicePath(function, nodeIndex);

    quint32 vendor = 0;
    quint32 product = 0;
    const QString id = DShowCameraWrapper::deviceIdFromPath(path);
    if (!ModelCatalogue::parseVendorProduct(id.toLower(), &vendor, &product) || vendor != quint32(function.vendorId)
        || product != quint32(function.productId))
        std::abort();

    // The rest of the input as a path or an identity from elsewhere.
    const QString other = input.text();
    ModelCatalogue::parseVendorProduct(DShowCameraWrapper::deviceIdFromPath(other).toLower(), &vendor, &product);
    ModelCatalogue::parseVendorProduct(other, nullptr, nullptr);
    return 0;
}
