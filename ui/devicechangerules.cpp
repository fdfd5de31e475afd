/*
 * Turns a device-interface notification into a camera plug event. Only video-capture interfaces
 * whose path names interface number 0000 produce one.
 */
#include "ui/devicechangerules.h"

#include <QDebug>
#include <QStringList>

#include "platform/knownguids.h"

namespace DeviceChangeRules {

namespace {
// An interface path reads prefix#hardware#instance#class; the instance part
// is four "&"-separated fields, the last being the interface's number.
constexpr int kPathParts = 4;
constexpr int kInstanceIndex = 2;
constexpr int kInstanceFields = 4;
const QString kPrimaryInterface = QStringLiteral("0000");
}  // namespace

std::optional<CameraEvent> cameraEventFor(bool arrival, const Guid& interfaceClass,
                                          const QString& interfacePath)
{
    // Notifications for the other registered classes produce no event.
    if (interfaceClass != knownguids::InterfaceClassVideoCapture)
        return std::nullopt;

    const QStringList parts = interfacePath.split(QLatin1Char('#'), Qt::KeepEmptyParts);
    // A path that does not split into exactly four parts is logged and dropped.
    if (parts.size() != kPathParts) {
        qDebug() << "camera logic error";
        return std::nullopt;
    }
    const QStringList instance = parts.at(kInstanceIndex).split(QLatin1Char('&'), Qt::KeepEmptyParts);
    if (instance.size() != kInstanceFields) {
        qDebug() << "camera logic error";
        return std::nullopt;
    }
    // E.g. instance "c&d&e&0000" passes; "c&d&e&0001" is a secondary interface and is ignored.
    if (instance.at(kInstanceFields - 1) != kPrimaryInterface)
        return std::nullopt;

    qDebug() << (arrival ? "usb camera in" : "usb camera out");
    // Lowercased, so the path compares the same way for arrival and removal.
    return CameraEvent{arrival, interfacePath.toLower()};
}

}  // namespace DeviceChangeRules
