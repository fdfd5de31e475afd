/*
 * Formats camera names for the list and matches them against the token of a product family.
 */
#include "ui/cameralistrules.h"

namespace CameraListRules {

namespace {
constexpr int kLongNameLength = 15;
}

QString displayName(const QString& friendlyName)
{
    const int blank = friendlyName.indexOf(QLatin1Char(' '));
    if (friendlyName.size() > kLongNameLength && blank >= 0)
        return friendlyName.mid(blank).trimmed();
    return friendlyName;
}

QString familyToken(int productFamily)
{
    switch (productFamily) {
    case 0: return QStringLiteral("KV05");
    case 1: return QStringLiteral("KX10");
    default: return QString();
    }
}

bool nameFitsFamily(int productFamily, const QString& friendlyName)
{
    const QString token = familyToken(productFamily);
    // An empty token means no name fits.
    return !token.isEmpty() && friendlyName.contains(token, Qt::CaseSensitive);
}

}  // namespace CameraListRules
