/*
 * Classifies a device-interface arrival or removal by its interface class and path, so that only
 * the primary video-capture interface of a device counts as a camera. shapeOf splits the path on
 * "#" into four parts and the third part on "&" into four fields; the last field must be "0000".
 * cameraEventFor logs and turns a camera into an event carrying the lowercased path.
 * standsForACamera applies the same test without logging.
 */
#include "device/devicechangerules.h"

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
// The field is compared as text, so "0001" or any other spelling counts as a different interface.
const QString kPrimaryInterface = QStringLiteral("0000");
}  // namespace

namespace {
enum class Shape { Camera, OtherInterface, Malformed };

Shape shapeOf(const Guid& interfaceClass, const QString& interfacePath)
{
    // Any class but video capture is not malformed, just not a camera.
    if (interfaceClass != knownguids::InterfaceClassVideoCapture)
        return Shape::OtherInterface;
    // Empty parts are kept, so a doubled separator changes the count and makes the path malformed.
    const QStringList parts = interfacePath.split(QLatin1Char('#'), Qt::KeepEmptyParts);
    if (parts.size() != kPathParts)
        return Shape::Malformed;
    const QStringList instance = parts.at(kInstanceIndex).split(QLatin1Char('&'), Qt::KeepEmptyParts);
    if (instance.size() != kInstanceFields)
        return Shape::Malformed;
    return instance.at(kInstanceFields - 1) == kPrimaryInterface ? Shape::Camera : Shape::OtherInterface;
}
}  // namespace

std::optional<CameraEvent> cameraEventFor(bool arrival, const Guid& interfaceClass,
                                          const QString& interfacePath)
{
    switch (shapeOf(interfaceClass, interfacePath)) {
    case Shape::Malformed:
        qDebug() << "camera logic error";
        return std::nullopt;
    case Shape::OtherInterface:
        return std::nullopt;
    case Shape::Camera:
        break;
    }
    qDebug() << (arrival ? "usb camera in" : "usb camera out");
    // The path is lowercased so the event's path does not depend on the letter case the platform
    // reports it in.
    return CameraEvent{arrival, interfacePath.toLower()};
}

bool standsForACamera(const Guid& interfaceClass, const QString& interfacePath)
{
    return shapeOf(interfaceClass, interfacePath) == Shape::Camera;
}

}  // namespace DeviceChangeRules
