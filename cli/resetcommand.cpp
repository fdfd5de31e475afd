/*
 * Restores factory defaults after confirmation. --yes skips the prompt; otherwise a terminal is
 * required, and the answer read from stdin must be "y" or "yes", ignoring case and surrounding
 * spaces.
 */
#include "cli/resetcommand.h"

#include "cli/commandcontext.h"
#include "cli/oriactllanguage.h"
#include "device/bar.h"

#include <QTextStream>

#include <cstdio>

int resetCommand(const CommandContext& context, const ListedBar& bar)
{
    if (!context.yes) {
        // Without a terminal nobody can answer, so the command refuses instead of reading stdin.
        if (!context.onTerminal)
            return context.usage(oriactlText("reset needs --yes when not run on a terminal"));
        context.out << oriactlText("Restore the factory defaults of bar %1? [y/N] ").arg(describe(bar)) << Qt::flush;
        QTextStream in(stdin);
        const QString answer = in.readLine().trimmed().toLower();
        // An empty answer, as from pressing Enter, counts as no, matching the [y/N] prompt.
        if (answer != QLatin1String("y") && answer != QLatin1String("yes")) {
            context.err << "oriactl: " << oriactlText("reset not confirmed") << "\n";
            // A declined reset exits with the Usage status and the bar is never opened.
            return ExitStatus::Usage;
        }
    }
    Bar open(context.platform);
    if (const int status = context.open(open, bar))
        return status;
    return open.uvc().RestoreFactoryDefaults() ? ExitStatus::Done
                                               : context.fail(bar, oriactlText("the bar refused the factory reset"));
}
