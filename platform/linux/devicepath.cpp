#include "platform/linux/devicepath.h"

#include "platform/knownguids.h"

#include <QCryptographicHash>

namespace {

QString interfacePath(const QString& hardware, const QString& instance, int nodeIndex)
{
    return QStringLiteral("\\\\?\\%1#%2&%3#%4\\global")
        .arg(hardware, instance)
        .arg(nodeIndex, 4, 10, QLatin1Char('0'))
        .arg(QString::fromStdString(knownguids::InterfaceClassVideoCapture.toString()).toLower());
}

}  // namespace

QString usbCaptureDevicePath(const UsbVideoFunction& function, int nodeIndex)
{
    const QString hardware = QStringLiteral("usb#vid_%1&pid_%2&mi_%3")
                                 .arg(function.vendorId, 4, 16, QLatin1Char('0'))
                                 .arg(function.productId, 4, 16, QLatin1Char('0'))
                                 .arg(function.interfaceNumber, 2, 16, QLatin1Char('0'));
    // Windows derives the instance from the port the device is plugged into;
    // a hash of the bus and port chain keeps ours the same across re-plugs
    // and restarts, and different for two identical bars on two ports.
    const QByteArray hash = QCryptographicHash::hash(function.portPath.toUtf8(), QCryptographicHash::Sha1);
    const QString instance = QStringLiteral("6&%1&0").arg(QString::fromLatin1(hash.left(4).toHex()));
    return interfacePath(hardware, instance, nodeIndex);
}
