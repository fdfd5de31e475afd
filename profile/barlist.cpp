/*
 * Builds the command line's list of video bars from the platform's camera enumeration, and picks
 * bars out of that list by a BAR argument. listBars keeps each enumerated camera that the product
 * family's rules list and labels it with the catalogue's model name. matchBars then tests every
 * listed bar against the argument in four ways.
 */
#include "profile/barlist.h"

#include "app/modelcatalogue.h"
#include "device/cameralistrules.h"

QString ListedBar::displayName() const
{
    return CameraListRules::displayName(entry.name);
}

QVector<ListedBar> listBars(VideoInputPort& inputs, int productFamily)
{
    DShowCameraWrapper cameras(inputs);
    QList<CameraEntry> entries;
    cameras.ListCameras(entries);
    QVector<ListedBar> bars;
    for (const CameraEntry& entry : entries) {
        // Cameras the family does not list are dropped here, so matchBars never sees them.
        if (!CameraListRules::listsCamera(productFamily, entry.id, entry.name))
            continue;
        ListedBar bar{entry, CameraListRules::displayName(entry.name)};
        // When no catalogue row has this model index, bar.model keeps the shown name set just
        // above; when several rows do, the first one wins.
        const int model = ModelCatalogue::modelIndexForName(entry.name);
        for (const ModelCatalogue::Model& row : ModelCatalogue::models()) {
            if (row.modelIndex == model) {
                bar.model = row.displayName;
                break;
            }
        }
        bars.append(bar);
    }
    return bars;
}

QVector<ListedBar> matchBars(const QVector<ListedBar>& bars, const QString& argument)
{
    if (argument.isEmpty())
        return bars;
    bool isNumber = false;
    const int index = argument.toInt(&isNumber);
    QVector<ListedBar> matches;
    for (const ListedBar& bar : bars) {
        // A numeric argument such as "2" is still tried as a name, port and serial too. Names
        // compare with exact letter case, while serials ignore case.
        const bool byIndex = isNumber && bar.entry.index == index;
        const bool byName = bar.entry.name == argument || bar.displayName() == argument;
        const bool byPort = !bar.entry.port.isEmpty() && bar.entry.port == argument;
        const bool bySerial =
            !bar.entry.serial.isEmpty() && bar.entry.serial.compare(argument, Qt::CaseInsensitive) == 0;
        if (byIndex || byName || byPort || bySerial)
            matches.append(bar);
    }
    return matches;
}
