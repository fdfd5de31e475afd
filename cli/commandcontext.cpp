/*
 * Holds the steps every oriactl command shares: usage errors, describing a bar, resolving a BAR
 * argument to exactly one connected bar, opening a bar and reporting a failure on it. Every
 * message goes to err with the "oriactl: " prefix and is translated. Each step returns the exit
 * status, which a command can pass straight back.
 */
#include "cli/commandcontext.h"

#include "cli/oriactllanguage.h"
#include "device/bar.h"
#include "platform/platform.h"

#include <QDebug>
#include <QTextStream>

int usageError(QTextStream& err, const QString& message)
{
    err << "oriactl: " << oriactlText("%1 (see oriactl --help)").arg(message) << "\n";
    return ExitStatus::Usage;
}

// The application's translator is oriactl's own in Chinese.
QString placeText(const CameraEntry& entry)
{
    return entry.placeText(OriactlLanguage::chinese() ? CameraEntry::Language::Interface : CameraEntry::Language::English);
}

QString describe(const ListedBar& bar)
{
    // Reads as: index, the quoted friendly name, then the port and serial text in parentheses.
    return QStringLiteral("%1 \"%2\" (%3)").arg(bar.entry.index).arg(bar.entry.name, placeText(bar.entry));
}

QVector<ListedBar> CommandContext::bars() const
{
    return listBars(platform.videoInputs(), family);
}

int CommandContext::select(const QString& argument, ListedBar* selected) const
{
    // An empty argument matches every bar, so leaving BAR out works only when exactly one bar is
    // connected.
    const QVector<ListedBar> matches = matchBars(bars(), argument);
    if (matches.isEmpty()) {
        err << "oriactl: "
            << (argument.isEmpty() ? oriactlText("no bar is connected") : oriactlText("no bar matches \"%1\"").arg(argument))
            << "\n";
        return ExitStatus::NoSuchBar;
    }
    // Several matches count as a usage error (2), not "no such bar" (3), and the message lists
    // each candidate so the user can name one.
    if (matches.size() > 1) {
        QStringList candidates;
        for (const ListedBar& bar : matches)
            candidates.append(describe(bar));
        err << "oriactl: "
            << (argument.isEmpty() ? oriactlText("several bars are connected, name one")
                                   : oriactlText("\"%1\" names several bars").arg(argument))
            << ": " << candidates.join(QStringLiteral(", ")) << "\n";
        return ExitStatus::Usage;
    }
    *selected = matches.first();
    return ExitStatus::Done;
}

int CommandContext::open(Bar& opened, const ListedBar& bar) const
{
    // Both channels must open; a bar that opens only one counts as not opened.
    return opened.open(bar.entry).both() ? ExitStatus::Done : fail(bar, oriactlText("cannot open the bar"));
}

int CommandContext::fail(const ListedBar& bar, const QString& what) const
{
    err << "oriactl: " << oriactlText("%1 on bar %2").arg(what, describe(bar)) << "\n";
    // The message also goes to the log through qWarning, not only to err.
    qWarning().noquote() << "oriactl:" << what << "on bar" << describe(bar);
    return ExitStatus::Failed;
}
