/*
 * Lists cameras through the wrapper, keeps the entries whose id parses to the family's vendor and
 * whose name holds the family's camera-name token, and requires exactly one. With that entry it
 * records separate identity verdicts: the id's "0000" ending, vendor and product ids, a catalogue
 * row for the model its name maps to, the shape of the sysfs port path and the serial number from
 * the rig's branding. It returns the entry for later checks, or nothing when the count is not one.
 */
#include "enumeration_checks.h"

#include "app/modelcatalogue.h"
#include "descriptors.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace rig {

namespace {

constexpr quint32 kBarProductId = 0x010E;

// An entry whose id does not parse is never counted as the bar, whatever its name.
bool isBarOfFamily(const CameraEntry &entry, const ModelCatalogue::Branding &branding)
{
    quint32 vendorId = 0;
    quint32 productId = 0;
    return ModelCatalogue::parseVendorProduct(entry.id, &vendorId, &productId) &&
           vendorId == branding.vendorId && entry.name.contains(branding.cameraNameToken);
}

// Shows every listed entry as index, quoted name and id, so a failed count says what was seen; an
// empty list reads "no entries".
std::string describe(const QList<CameraEntry> &entries)
{
    QStringList parts;
    for (const CameraEntry &e : entries)
        parts << QStringLiteral("%1 \"%2\" %3").arg(e.index).arg(e.name, e.id);
    return (parts.isEmpty() ? QStringLiteral("no entries") : parts.join(QStringLiteral("; "))).toStdString();
}

} // namespace

std::optional<CameraEntry> checkEnumeration(Checklist &checks, DShowCameraWrapper &cameras, int productFamily)
{
    const ModelCatalogue::Branding branding = ModelCatalogue::brandingFor(productFamily);
    QList<CameraEntry> entries;
    cameras.ListCameras(entries);
    QList<CameraEntry> bars;
    for (const CameraEntry &e : entries)
        if (isBarOfFamily(e, branding))
            bars << e;
    // A count of zero, or of two or more, stops here, since no later check would know which entry
    // to examine.
    if (!checks.check("enumeration: one entry for the bar, its metadata node left out", bars.size() == 1,
                      describe(entries)))
        return std::nullopt;

    const CameraEntry &bar = bars.first();
    checks.check("identity: the capture node's id ends in 0000", bar.id.endsWith(QLatin1String("0000")),
                 bar.id.toStdString());
    quint32 vendorId = 0;
    quint32 productId = 0;
    // The filter above already parsed this id successfully, so the result is not tested again.
    ModelCatalogue::parseVendorProduct(bar.id, &vendorId, &productId);
    checks.check("identity: vendor and product ids of the bar", vendorId == branding.vendorId &&
                                                                   productId == kBarProductId,
                 QStringLiteral("vid %1 pid %2").arg(vendorId, 4, 16, QLatin1Char('0'))
                     .arg(productId, 4, 16, QLatin1Char('0')).toStdString());
    const int model = ModelCatalogue::modelIndexForName(bar.name);
    const auto &rows = ModelCatalogue::models();
    // Passes only if one catalogue row pairs this model index with both the family's vendor id and
    // kBarProductId.
    const bool modelMatches = std::any_of(rows.begin(), rows.end(), [&](const ModelCatalogue::Model &row) {
        return row.modelIndex == model && row.vendorId == branding.vendorId && row.productId == kBarProductId;
    });
    checks.check("identity: the catalogue knows the bar's model", modelMatches,
                 QStringLiteral("\"%1\" is model %2").arg(bar.name).arg(model).toStdString());
    // What tells identical bars apart, from the USB device in sysfs: its
    // port path (bus and ports, "1-1") and its serial number, if any.
    static const QRegularExpression portPath(QStringLiteral("^\\d+-\\d+(\\.\\d+)*$"));
    checks.check("identity: the USB port path is bus and ports", portPath.match(bar.port).hasMatch(),
                 bar.port.toStdString());
    // The expected serial comes from the rig's branding for the family; when that has none, the
    // check is titled differently and the entry must report an empty serial too.
    const std::string serial = rig::brandingOfFamily(productFamily)->serial;
    checks.check(serial.empty() ? "identity: a bar without a serial number shows none"
                                : "identity: the bar's serial number",
                 bar.serial.toStdString() == serial, "\"" + bar.serial.toStdString() + "\"");
    return bar;
}

} // namespace rig
