/*
 * Decides which cameras a product family lists and shortens long friendly names for display, using
 * the family's branding from the model catalogue.
 */
#include "device/cameralistrules.h"

#include "app/modelcatalogue.h"

namespace CameraListRules {

namespace {
constexpr int kLongNameLength = 15;
}

QString displayName(const QString& friendlyName)
{
    const int blank = friendlyName.indexOf(QLatin1Char(' '));
    // For example, "Maker Conference Bar" (20 characters) becomes "Conference Bar". A name of 15
    // characters or fewer, or one without a blank, is left unchanged.
    if (friendlyName.size() > kLongNameLength && blank >= 0)
        return friendlyName.mid(blank).trimmed();
    return friendlyName;
}

bool nameFitsFamily(int productFamily, const QString& friendlyName)
{
    const QString token = ModelCatalogue::brandingFor(productFamily).cameraNameToken;
    // An empty token lists nothing, instead of matching every name.
    return !token.isEmpty() && friendlyName.contains(token, Qt::CaseSensitive);
}

bool listsCamera(int productFamily, const QString& deviceId, const QString& friendlyName)
{
    quint32 vendorId = 0;
    // A device id whose vendor id cannot be parsed is rejected before the name is ever checked.
    if (!ModelCatalogue::parseVendorProduct(deviceId, &vendorId, nullptr)
        || vendorId != ModelCatalogue::brandingFor(productFamily).vendorId)
        return false;
    return nameFitsFamily(productFamily, friendlyName);
}

}  // namespace CameraListRules
