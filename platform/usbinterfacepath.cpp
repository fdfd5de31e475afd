/*
 * Builds a USB function's hardware id and its full device-interface path, in either the
 * enumeration or the arrival spelling.
 */
#include "platform/usbinterfacepath.h"

QString usbHardwareId(int vendorId, int productId, int interfaceNumber)
{
    // Each field is zero-padded lower-case hexadecimal; for example, vendor 0x343b, product 0x10e
    // and interface 0 give vid_343b&pid_010e&mi_00.
    return QStringLiteral("vid_%1&pid_%2&mi_%3")
        .arg(vendorId, 4, 16, QLatin1Char('0'))
        .arg(productId, 4, 16, QLatin1Char('0'))
        .arg(interfaceNumber, 2, 16, QLatin1Char('0'));
}

QString usbInterfacePath(const QString& hardwareId, const QString& instance, const Guid& interfaceClass,
                         PathSpelling spelling)
{
    // The class GUID stays in lower case in both spellings.
    const QString interfaceClassText = QString::fromStdString(interfaceClass.toString()).toLower();
    if (spelling == PathSpelling::Arrival)
        return QStringLiteral("\\\\?\\USB#%1#%2#%3\\GLOBAL").arg(hardwareId.toUpper(), instance.toUpper(), interfaceClassText);
    return QStringLiteral("\\\\?\\usb#%1#%2#%3\\global").arg(hardwareId, instance, interfaceClassText);
}
