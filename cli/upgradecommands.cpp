/*
 * Implements the oriactl commands that change firmware. Both commands first take the computer-wide
 * upgrade locks. They then check and unpack the package with the window's rules and hand the
 * unpacked folder and plan to runUpgradeWorker. upgradeCommand works on a bar opened as a camera,
 * then polls until the bar reappears and reports its firmware. recoverCommand aims at a bar
 * already in its boot loader, by USB port, and reports only the worker's outcome.
 * checkPackageArgument is the quick file test meant to run before any bar is looked for.
 */
#include "cli/upgradecommands.h"

#include "app/modelcatalogue.h"
#include "cli/commandcontext.h"
#include "cli/oriactllanguage.h"
#include "cli/packagecheckrun.h"
#include "cli/upgraderun.h"
#include "device/bar.h"
#include "platform/platform.h"
#include "upgrade/barlock.h"
#include "upgrade/scsitransport.h"
#include "upgrade/upgradepackage.h"
#include "upgrade/upgradethread.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// Bars in their boot loaders cannot be told apart: one run at a time.
QString bootLoaderBusy()
{
    return oriactlText("another upgrade or recovery is under way on this computer (one at a time: bars in their boot "
                       "loaders cannot be told apart)");
}

// A message of the window's as one line of text.
QString plainText(QString html)
{
    // Each tag ends at its first '>', so "<b>Bad</b> package" becomes "Bad package"; simplified
    // then folds newlines and runs of spaces into single spaces.
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return html.simplified();
}

// Checks the package as the window does; `model` -1 takes any model (a bar
// in its boot loader does not tell its own). Without its unpacked package
// unless usable.
PackageCheck checkedPackage(const CommandContext& context, const QString& archive, int model, QString* problem)
{
    bool interrupted = false;
    const PackageCheck check = runPackageCheck(archive, model, context.upgrades.packageFolder, &interrupted);
    // An interrupted check is reported before its result is looked at.
    if (interrupted) {
        *problem = oriactlText("the package check was stopped");
        return PackageCheck();
    }
    // A usable check passes through with its unpacked folder. Every other path returns a default
    // PackageCheck with `problem` set, and callers treat its empty staged member as the failure.
    if (check.usable())
        return check;
    *problem = plainText(check.failure.message);
    if (check.failure.kind != Failure::Kind::CannotWrite)  // that message names the folder and why
        *problem += QStringLiteral(" (%1)").arg(check.failure.what);
    return PackageCheck();
}

UpgradeRunOutput runOutput(const CommandContext& context)
{
    // Fills UpgradeRunOutput in its field order: out, err, onTerminal, json. The result refers to
    // the context's streams, so it must not outlive the context.
    return {context.out, context.err, context.onTerminal, context.json};
}

// The bar restarts with its new firmware; it is waited for, a second at a
// time, and its version read. Its boot loader is looked for too, as the
// window's watcher does: a bar that stays there needs `recover`.
int checkVersionAfterUpgrade(const CommandContext& context, const ListedBar& bar)
{
    // One pause, driven by the upgrade clock, serves every probe and every one-second wait.
    Pause pause(context.upgrades.clock);
    pause.begin();
    // Up to UpgradeThread::ComeBackSeconds rounds of about a second each. Each round first looks
    // for a bar in its boot loader, and finding one fails only in the last round, so a bar seen
    // there earlier still has the remaining rounds to leave it.
    for (int attempt = 0; attempt < UpgradeThread::ComeBackSeconds; ++attempt) {
        ScsiTransport transport(context.platform.massStorage());
        transport.setPause(pause);
        transport.setBarPort(bar.entry.port);
        DeviceState state = DeviceStateUnrecognised;
        if (transport.probeDevice(context.family, state) && attempt + 1 == UpgradeThread::ComeBackSeconds)
            return context.fail(bar, oriactlText("the bar stays in its boot loader; use oriactl recover"));
        QCoreApplication::processEvents();  // the device layer's hot-plug news
        for (const ListedBar& listed : context.bars()) {
            // Matched by device id rather than by list position or port, because the list is read
            // again in every round.
            if (listed.deviceId() != bar.deviceId())
                continue;
            Bar open(context.platform);
            QString firmware;
            // Both interfaces must open and the firmware query must succeed; otherwise the next
            // round tries again.
            if (open.open(listed.entry).both() && open.uvc().QueryFirmwareVersion(firmware)) {
                if (context.json)
                    context.out << QJsonDocument(QJsonObject{{QStringLiteral("firmware"), firmware}})
                                       .toJson(QJsonDocument::Compact)
                                << "\n";
                else
                    context.out << oriactlText("Bar %1 runs firmware %2").arg(describe(listed), firmware) << "\n";
                return ExitStatus::Done;
            }
        }
        pause.wait(1000);
    }
    // Reached when every round passed without a firmware version being read.
    return context.fail(bar, oriactlText("the bar did not come back after its upgrade"));
}

}  // namespace

int checkPackageArgument(const CommandContext& context, const QString& path)
{
    const QFileInfo package(path);
    // Only existence and type are tested here; the content is left to checkedPackage.
    if (!package.exists())
        return context.usage(oriactlText("no package file \"%1\"").arg(path));
    if (!package.isFile())
        return context.usage(oriactlText("the package \"%1\" is not a regular file").arg(path));
    return ExitStatus::Done;
}

int upgradeCommand(const CommandContext& context, const ListedBar& bar, const QString& archive)
{
    // The locks object lives until the command returns, so it covers the upgrade and the wait
    // after it.
    UpgradeLocks locks;
    switch (locks.take(bar.deviceId())) {
    case UpgradeLocks::Outcome::Taken: break;
    case UpgradeLocks::Outcome::BarBusy: return context.fail(bar, oriactlText("another upgrade of this bar is under way"));
    case UpgradeLocks::Outcome::BootLoaderBusy: return context.fail(bar, bootLoaderBusy());
    case UpgradeLocks::Outcome::FolderUnusable: return context.fail(bar, locks.problem());
    }
    QString problem;
    // The model index comes from the bar's listed name, so the package is checked against this
    // bar's model.
    const PackageCheck package =
        checkedPackage(context, archive, ModelCatalogue::modelIndexForName(bar.entry.name), &problem);
    if (!package.staged)
        return context.fail(bar, problem);
    UpgradeRunResult result;
    {
        // The Bar lives only inside this block, so it is gone before checkVersionAfterUpgrade
        // opens the bar again after its restart.
        Bar open(context.platform);
        // A nonzero status from opening is returned as it is.
        if (const int status = context.open(open, bar))
            return status;
        // true with the camera's extension unit: the worker starts from the open camera.
        // recoverCommand passes false and a null unit.
        result = runUpgradeWorker(context.platform.massStorage(), context.family, true, &open.uvc(), bar.entry.port,
                                  package.staged->path(), package.plan, context.upgrades.clock, runOutput(context));
    }
    if (result.stopped())
        return context.fail(bar, oriactlText("upgrade stopped before the camera was switched into its upgrade mode"));
    if (!result.success)
        return context.fail(bar, result.message);
    return checkVersionAfterUpgrade(context, bar);
}

int recoverCommand(const CommandContext& context, const QString& port, const QString& archive)
{
    UpgradeLocks locks;
    // An empty id asks for the boot-loader lock alone. Any outcome but Taken fails, with the
    // boot-loader message when the locks give no problem text.
    if (locks.take(QString()) != UpgradeLocks::Outcome::Taken) {
        context.err << "oriactl: " << (locks.problem().isEmpty() ? bootLoaderBusy() : locks.problem()) << "\n";
        return ExitStatus::Failed;
    }
    QString problem;
    // -1 because a bar in its boot loader does not tell its model; a package for any model passes.
    const PackageCheck package = checkedPackage(context, archive, -1, &problem);
    if (!package.staged) {
        context.err << "oriactl: " << problem << "\n";
        return ExitStatus::Failed;
    }
    const UpgradeRunResult result =
        runUpgradeWorker(context.platform.massStorage(), context.family, false, nullptr, port, package.staged->path(),
                         package.plan, context.upgrades.clock, runOutput(context));
    if (!result.success) {
        if (result.stopped()) {
            context.err << "oriactl: " << oriactlText("recovery stopped before the first boot-loader command") << "\n";
            return ExitStatus::Failed;
        }
        context.err << "oriactl: " << oriactlText("recovery failed: %1").arg(result.message) << "\n";
        qWarning().noquote() << "oriactl: recovery failed:" << result.message;
        return ExitStatus::Failed;
    }
    // In JSON mode the outcome object from runUpgradeWorker has already gone out, so nothing more
    // is printed.
    if (!context.json)
        context.out << oriactlText("The bar is recovered and restarts.") << "\n";
    return ExitStatus::Done;
}
