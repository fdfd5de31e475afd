/*
 * Lists the connected bars of the family. Each bar is opened to query its firmware and audio
 * versions. A JSON object is built for every bar; in text mode a line is also printed at once, and
 * in JSON mode the whole array is printed at the end. The exit status is always Done.
 */
#include "cli/listcommand.h"

#include "cli/commandcontext.h"
#include "cli/oriactllanguage.h"
#include "device/bar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

int listCommand(const CommandContext& context)
{
    QJsonArray array;
    for (const ListedBar& bar : context.bars()) {
        // Each bar gets its own Bar, which lives only for that pass of the loop.
        Bar open(context.platform);
        QString firmware;
        QString audio;
        // A bar that does not open on both channels is still listed, with empty versions.
        if (open.open(bar.entry).both()) {
            open.uvc().QueryFirmwareVersion(firmware);
            open.uvc().QueryAudioVersion(audio);
        }
        const QJsonObject object{{QStringLiteral("index"), bar.entry.index},
                                 {QStringLiteral("name"), bar.entry.name},
                                 {QStringLiteral("model"), bar.model},
                                 {QStringLiteral("firmware"), firmware},
                                 {QStringLiteral("audio"), audio},
                                 {QStringLiteral("port"), bar.entry.port},
                                 {QStringLiteral("serial"), bar.entry.serial}};
        array.append(object);
        // The text line shows the same fields as the JSON, but joins port and serial through
        // placeText.
        if (!context.json)
            context.out << bar.entry.index << "  " << bar.entry.name << "  "
                        << oriactlText("model %1  firmware %2  audio %3").arg(bar.model, firmware, audio) << "  "
                        << placeText(bar.entry) << "\n";
    }
    if (context.json)
        context.out << QJsonDocument(array).toJson(QJsonDocument::Indented);
    return ExitStatus::Done;
}
