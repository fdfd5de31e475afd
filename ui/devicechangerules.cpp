#include "ui/devicechangerules.h"

#include <QDebug>
#include <QStringList>
#include <QUuid>

namespace DeviceChangeRules {

const QString kCaptureClassGuid = QStringLiteral("{65E8773D-8F56-11D0-A3B9-00A0C9223196}");

namespace {
// An interface path reads prefix#hardware#instance#class; the instance part
// is four "&"-separated fields, the last being the interface's number.
constexpr int kPathParts = 4;
constexpr int kInstanceIndex = 2;
constexpr int kInstanceFields = 4;
const QString kPrimaryInterface = QStringLiteral("0000");
}  // namespace

std::optional<CameraEvent> cameraEventFor(bool arrival, const QString& classGuid,
                                          const QString& interfacePath)
{
    if (QUuid(classGuid) != QUuid(kCaptureClassGuid))
        return std::nullopt;

    const QStringList parts = interfacePath.split(QLatin1Char('#'), Qt::KeepEmptyParts);
    if (parts.size() != kPathParts) {
        qDebug() << "camera logic error";
        return std::nullopt;
    }
    const QStringList instance = parts.at(kInstanceIndex).split(QLatin1Char('&'), Qt::KeepEmptyParts);
    if (instance.size() != kInstanceFields) {
        qDebug() << "camera logic error";
        return std::nullopt;
    }
    if (instance.at(kInstanceFields - 1) != kPrimaryInterface)
        return std::nullopt;

    qDebug() << (arrival ? "usb camera in" : "usb camera out");
    return CameraEvent{arrival, interfacePath.toLower()};
}

}  // namespace DeviceChangeRules
