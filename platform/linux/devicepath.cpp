#include "platform/linux/devicepath.h"

#include "platform/knownguids.h"
#include "platform/usbinterfacepath.h"

#include <QCryptographicHash>

QString usbCaptureDevicePath(const UsbVideoFunction& function, int nodeIndex)
{
    // Windows derives the instance from the port the device is plugged into;
    // a hash of the bus and port chain keeps ours the same across re-plugs
    // and restarts, and different for two identical bars on two ports.
    const QByteArray hash = QCryptographicHash::hash(function.portPath.toUtf8(), QCryptographicHash::Sha1);
    const QString instance = QStringLiteral("6&%1&0&%2")
                                 .arg(QString::fromLatin1(hash.left(4).toHex()))
                                 .arg(nodeIndex, 4, 10, QLatin1Char('0'));
    return usbInterfacePath(usbHardwareId(function.vendorId, function.productId, function.interfaceNumber), instance,
                            knownguids::InterfaceClassVideoCapture);
}
