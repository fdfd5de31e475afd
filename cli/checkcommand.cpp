/*
 * Runs checkSetup on the platform's setup and mass-storage facts for the family. Each line prints
 * either as text (a verdict column, the translated subject, the detail and an optional fix line)
 * or as one entry of a JSON object printed at the end. Lines that are not ok are also logged. The
 * exit status is Done only when every line is ok.
 */
#include "cli/checkcommand.h"

#include "cli/commandcontext.h"
#include "cli/oriactllanguage.h"
#include "cli/setupcheck.h"
#include "platform/platform.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>

namespace {

// A check's subject in oriactl's language for the text lines; the JSON
// keeps the English one, which scripts compare.
QString subjectText(const QString& subject)
{
    // Only a whole leading word is translated: "bar 1-2" becomes the translated "bar" plus " 1-2".
    // A subject such as "barx" matches no entry and comes back unchanged.
    for (const char* kind : {"udev rules", "kernel module", "bars", "bar", "camera", "sound", "upgrade port", "USB power",
                             "PipeWire node of"}) {
        const QString word = QLatin1String(kind);
        if (subject == word || subject.startsWith(word + QLatin1Char(' ')))
            return oriactlText(kind) + subject.mid(word.size());
    }
    return subject;
}

}  // namespace

int checkCommand(const CommandContext& context)
{
    const QVector<CheckLine> lines =
        checkSetup(context.platform.setup(), context.platform.massStorage(), context.family);
    bool allOk = true;
    QJsonArray checks;
    // The verdicts in a column of their own, as wide as the wider one.
    QString okLabel = oriactlText("ok");
    QString problemLabel = oriactlText("PROBLEM");
    // With the English labels, "ok" (2) and "PROBLEM" (7) give a width of 9, and both are padded
    // to it.
    const int labelWidth = std::max(okLabel.size(), problemLabel.size()) + 2;
    okLabel = okLabel.leftJustified(labelWidth);
    problemLabel = problemLabel.leftJustified(labelWidth);
    for (const CheckLine& line : lines) {
        // One failing line makes the whole run fail, but the loop keeps going so that every line
        // is still reported.
        allOk = allOk && line.ok;
        if (!line.ok)
            qWarning().noquote() << "oriactl check:" << line.subject << line.detail;
        if (context.json) {
            QJsonObject object{{QStringLiteral("subject"), line.subject},
                               {QStringLiteral("ok"), line.ok},
                               {QStringLiteral("detail"), line.detail}};
            if (!line.fix.isEmpty())
                object.insert(QStringLiteral("fix"), line.fix);
            if (!line.bar.isEmpty())
                object.insert(QStringLiteral("bar"), line.bar);
            checks.append(object);
            continue;
        }
        // A line tied to a bar is indented two spaces, except the "bar" line itself, which heads
        // that bar's group.
        const QString indent =
            line.bar.isEmpty() || line.subject == QLatin1String("bar") ? QString() : QStringLiteral("  ");
        context.out << (line.ok ? okLabel : problemLabel) << indent << subjectText(line.subject) << ": " << line.detail
                    << "\n";
        // The fix line starts under the subject: labelWidth spaces plus the same indent.
        if (!line.fix.isEmpty())
            context.out << QString(labelWidth, QLatin1Char(' ')) << indent << oriactlText("fix: %1").arg(line.fix)
                        << "\n";
    }
    // The JSON form is a single object, {"ok": ..., "checks": [...]}, printed only after every
    // line has been gathered.
    if (context.json)
        context.out << QJsonDocument(QJsonObject{{QStringLiteral("ok"), allOk}, {QStringLiteral("checks"), checks}})
                           .toJson();
    return allOk ? ExitStatus::Done : ExitStatus::Failed;
}
