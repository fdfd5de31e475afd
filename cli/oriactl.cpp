/*
 * Implements oriactl's command line. runOriactl removes the simulator options and moves switches
 * ahead of operands. It parses the options, answers --help or a missing or unknown command,
 * installs the real or a simulated platform, and then hands the command to Run::execute. execute
 * checks the operands, resolves BAR to a single connected bar and calls one private method per
 * command; profile and watch go to ProfileCommands. Every path returns an ExitStatus value and
 * prints its messages in oriactl's language on out or err.
 */
#include "cli/oriactl.h"

#include "cli/oriactllanguage.h"
#include "cli/packagecheckrun.h"
#include "cli/profilecommands.h"
#include "cli/setupcheck.h"
#include "cli/simulatorbridge.h"
#include "cli/upgraderun.h"
#include "profile/barlist.h"
#include "device/bar.h"
#include "device/barsettings.h"
#include "app/modelcatalogue.h"
#include "platform/platform.h"
#include "upgrade/barlock.h"
#include "upgrade/scsitransport.h"
#include "upgrade/upgradepackage.h"
#include "upgrade/upgradethread.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace {

// One row of the help text: the name matched against the first operand, a usage line and a summary
// that is translated when shown.
struct Command {
    const char* name;
    const char* synopsis;
    const char* summary;
};

const Command kCommands[] = {
    {"list", "list", "Lists the connected bars with their index, name, model, versions, USB port and serial number."},
    {"show", "show [BAR]", "Prints every setting of the Controls and Color Adjustment pages, read from the bar."},
    {"set", "set [BAR] NAME VALUE ...", "Applies the settings in the order given; each is read back."},
    {"preset", "preset [BAR] save|load 1|2", "Saves or recalls the camera position of a preset."},
    {"reset", "reset [BAR] --yes", "Restores the bar's factory defaults."},
    {"upgrade", "upgrade [BAR] PACKAGE.zip", "Upgrades the bar's firmware from the package, then reads its new version."},
    {"recover", "recover [PORT] PACKAGE.zip",
     "Upgrades a bar stuck in a boot stage from the package; with several, PORT (1-2.3) says which."},
    {"profile", "profile save|apply|show|delete [BAR] [NAME]",
     "Saves the bar's settings as a profile (the default one without NAME), applies one (each setting read back),\n"
     "      shows or deletes one. A single operand is BAR when it names a connected bar, else NAME."},
    {"profile list", "profile list [BAR]", "Lists the saved profiles, of every bar or of one."},
    {"profile auto", "profile auto on|off [BAR]",
     "Turns on or off that the bar's default profile is applied whenever the bar appears."},
    {"watch", "watch",
     "Applies each bar's default profile when the bar appears and after a resume, until Ctrl-C\n"
     "      (the user service; while the window runs, the window does it)."},
    {"check", "check",
     "Checks this computer before an upgrade: the udev rules, the kernel modules, and for each bar its "
     "nodes, whether this user may open them, and its USB power. Exit status 0 when all is well, 1 otherwise."},
};

// Returns a pointer into the static table, or nullptr when nothing matches exactly.
const Command* findCommand(const QString& name)
{
    for (const Command& command : kCommands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

QString commandsHelp()
{
    QString text = QStringLiteral("\n%1\n").arg(oriactlText("Commands:"));
    for (const Command& command : kCommands)
        text += QStringLiteral("  %1\n      %2\n").arg(QLatin1String(command.synopsis), oriactlText(command.summary));
    // The list of setting names comes from BarSettings, so it follows that table.
    text += QLatin1Char('\n')
            + oriactlText("BAR is an index from `list`, a name, a USB port path (1-2.3) or a serial number;\n"
                          "it may be left out with one bar.\n"
                          "Settings: %1\n"
                          "Exit status: 0 done, 1 the bar refused or failed, 2 usage error, 3 no such bar.\n")
                  .arg(BarSettings::names().join(QStringLiteral(", ")));
    return text;
}

// The options in oriactl's language (QCommandLineParser's own help and
// errors would stay English).
QString optionsHelp(const QList<QCommandLineOption>& options)
{
    QString text = oriactlText("Usage: oriactl [options] command") + QLatin1Char('\n')
                   + oriactlText("Controls the connected video bars from the command line.") + QLatin1String("\n\n")
                   + oriactlText("Options:") + QLatin1Char('\n');
    for (const QCommandLineOption& option : options) {
        QStringList names;
        // One-letter names get a single dash and the others two, giving for example "-h, --help".
        for (const QString& name : option.names())
            names.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
        text += QStringLiteral("  %1\n      %2\n").arg(names.join(QStringLiteral(", ")), option.description());
    }
    return text;
}

// Every option is a switch: a parse fails on an unknown one or on a value
// given to one.
QString parseProblem(const QCommandLineParser& parser, const QStringList& arguments)
{
    // An unknown option is reported before a value given to a switch, and the parser's own error
    // text comes last.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return oriactlText("unknown option \"%1\"").arg(unknown.first());
    // A word like "--json=1" is reported as "the option --json takes no value".
    for (const QString& argument : arguments)
        if (argument.startsWith(QLatin1Char('-')) && argument.contains(QLatin1Char('=')))
            return oriactlText("the option %1 takes no value").arg(argument.section(QLatin1Char('='), 0, 0));
    return parser.errorText();
}

// A check's subject in oriactl's language for the text lines; the JSON
// keeps the English one, which scripts compare.
QString subjectText(const QString& subject)
{
    for (const char* kind : {"udev rules", "kernel module", "bars", "bar", "camera", "sound", "upgrade port", "USB power",
                             "PipeWire node of"}) {
        const QString word = QLatin1String(kind);
        if (subject == word || subject.startsWith(word + QLatin1Char(' ')))
            return oriactlText(kind) + subject.mid(word.size());
    }
    return subject;
}

// How many operands the command takes after BAR, given this many in all.
int ownOperandCount(const QString& command, int given)
{
    // preset always takes two operands: the action and the number.
    if (command == QLatin1String("preset"))
        return 2;
    // For set, the count is rounded down to whole pairs: 5 operands give 4, so the first one is
    // BAR; 4 give 4, so there is no BAR.
    if (command == QLatin1String("set"))
        return given - given % 2;  // NAME VALUE pairs
    if (command == QLatin1String("upgrade"))
        return 1;
    return 0;
}

// Bars in their boot loaders cannot be told apart: one run at a time.
QString bootLoaderBusy()
{
    return oriactlText("another upgrade or recovery is under way on this computer (one at a time: bars in their boot "
                       "loaders cannot be told apart)");
}

// A message of the window's as one line of text.
QString plainText(QString html)
{
    // Tags are removed and the whitespace collapsed: "<p>Cannot write</p>\n<p>here</p>" becomes
    // "Cannot write here".
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return html.simplified();
}

// The bar's USB port and serial number in oriactl's language (the
// application's translator is oriactl's own in Chinese).
QString placeText(const CameraEntry& entry)
{
    return entry.placeText(OriactlLanguage::chinese() ? CameraEntry::Language::Interface : CameraEntry::Language::English);
}

QString describe(const ListedBar& bar)
{
    return QStringLiteral("%1 \"%2\" (%3)").arg(bar.entry.index).arg(bar.entry.name, placeText(bar.entry));
}

// Runs one command with the output streams and options it was given. Each command opens its own
// Bar and closes it before returning.
class Run {
public:
    Run(QTextStream& out, QTextStream& err, int productFamily, bool json, bool yes, bool onTerminal,
        const UpgradeSetup& upgrades)
        : m_out(out), m_err(err), m_family(productFamily), m_json(json), m_yes(yes), m_onTerminal(onTerminal),
          m_upgrades(upgrades)
    {
    }

    // Commands without BAR are handled first. The others then check their operand count, their
    // package file and then BAR, in that order, before any bar is opened.
    int execute(const QString& command, QStringList operands)
    {
        if (command == QLatin1String("list"))
            return operands.isEmpty() ? list() : usage(oriactlText("list takes no arguments"));
        if (command == QLatin1String("check"))
            return operands.isEmpty() ? check() : usage(oriactlText("check takes no arguments"));
        if (command == QLatin1String("recover")) {
            if (operands.size() != 1 && operands.size() != 2)
                return usage(oriactlText("recover takes [PORT] PACKAGE.zip"));
            // With two operands the first one is PORT; with one there is no port, and an empty
            // port is passed on.
            const QString port = operands.size() == 2 ? operands.takeFirst() : QString();
            // A port path is a bus, a dash and one or more dot-separated port numbers: "1-2.3"
            // matches, "1-2." and "2" do not.
            if (!port.isEmpty() && !QRegularExpression(QStringLiteral("^\\d+-\\d+(\\.\\d+)*$")).match(port).hasMatch())
                return usage(oriactlText("\"%1\" is no USB port path (such as 1-2.3)").arg(port));
            // A nonzero status here is a usage error and is returned as it is.
            if (const int status = checkPackageArgument(operands.first()))
                return status;
            return recover(port, operands.first());
        }
        if (command == QLatin1String("profile"))
            return profileCommands().run(operands);
        if (command == QLatin1String("watch"))
            return operands.isEmpty() ? profileCommands().watch() : usage(oriactlText("watch takes no arguments"));
        // Every other command may start with BAR: it is there when the
        // operands are one more than the command itself takes.
        const int own = ownOperandCount(command, operands.size());
        // Traces: "set 0 zoom 100" has 3 operands, own 2, so "0" is BAR; "set zoom 100" has 2 and
        // no BAR; "show" takes 0 or 1.
        if (operands.size() != own && operands.size() != own + 1)
            return usage(oriactlText("wrong number of arguments for %1").arg(command));
        // own is 0 for "set" alone or with a single word, so no pair was given.
        if (command == QLatin1String("set") && own == 0)
            return usage(oriactlText("set needs NAME VALUE pairs"));
        // An odd count that starts with a setting's name lacks its last value.
        if (command == QLatin1String("set") && operands.size() > own && BarSettings::find(operands.first()))
            return usage(oriactlText("%1 needs a value").arg(operands.last()));
        // "set zoom 100 pan" has 3 operands and starts with a setting's name, so it was turned
        // away above rather than taking "zoom" as BAR.
        const QString barArgument = operands.size() > own ? operands.takeFirst() : QString();
        // The package file is checked before the bar is looked for, so a wrong path is a usage
        // error even with no bar connected.
        if (command == QLatin1String("upgrade"))
            if (const int status = checkPackageArgument(operands.first()))
                return status;
        ListedBar bar;
        if (const int status = select(barArgument, &bar))
            return status;
        if (command == QLatin1String("set"))
            return set(bar, operands);
        if (command == QLatin1String("preset"))
            return preset(bar, operands);
        if (command == QLatin1String("reset"))
            return reset(bar);
        if (command == QLatin1String("upgrade"))
            return upgrade(bar, operands.first());
        // Every case not dispatched above runs show.
        return show(bar);
    }

    int usage(const QString& message)
    {
        m_err << "oriactl: " << oriactlText("%1 (see oriactl --help)").arg(message) << "\n";
        return ExitStatus::Usage;
    }

private:
    ProfileCommands profileCommands()
    {
        // Each call builds a fresh ProfileCommands and hands it select, so profile commands
        // resolve BAR with the same messages and exit statuses.
        return ProfileCommands(m_out, m_err, m_family, m_json,
                               [this](const QString& argument, ListedBar* bar) { return select(argument, bar); });
    }

    int checkPackageArgument(const QString& path)
    {
        const QFileInfo package(path);
        if (!package.exists())
            return usage(oriactlText("no package file \"%1\"").arg(path));
        if (!package.isFile())
            return usage(oriactlText("the package \"%1\" is not a regular file").arg(path));
        return ExitStatus::Done;
    }

    // Why the bar would not take the value (a usage error), or empty.
    static QString valueProblem(const BarSetting& setting, int value, const RangeCheck& check)
    {
        // A value outside the setting's own choices is reported before the bar's range is looked
        // at.
        if (!BarSettings::takesValue(setting, value))
            return oriactlText("%1 takes one of %2, not %3").arg(setting.name, BarSettings::choicesText(setting)).arg(value);
        // Only a definite Outside verdict is a usage error. A range that cannot be read is left to
        // the caller, through check.allows().
        if (check.verdict == RangeCheck::Verdict::Outside)
            return oriactlText("%1 takes %2 to %3 on this bar, not %4")
                .arg(setting.name)
                .arg(check.range.minimum)
                .arg(check.range.maximum)
                .arg(value);
        return QString();
    }

    int fail(const ListedBar& bar, const QString& what)
    {
        m_err << "oriactl: " << oriactlText("%1 on bar %2").arg(what, describe(bar)) << "\n";
        qWarning().noquote() << "oriactl:" << what << "on bar" << describe(bar);
        return ExitStatus::Failed;
    }

    int select(const QString& argument, ListedBar* selected)
    {
        const QVector<ListedBar> bars = listBars(installedPlatform()->videoInputs(), m_family);
        const QVector<ListedBar> matches = matchBars(bars, argument);
        if (matches.isEmpty()) {
            m_err << "oriactl: " << (argument.isEmpty() ? oriactlText("no bar is connected")
                                                         : oriactlText("no bar matches \"%1\"").arg(argument))
                  << "\n";
            return ExitStatus::NoSuchBar;
        }
        if (matches.size() > 1) {
            QStringList candidates;
            for (const ListedBar& bar : matches)
                candidates.append(describe(bar));
            m_err << "oriactl: " << (argument.isEmpty() ? oriactlText("several bars are connected, name one")
                                                         : oriactlText("\"%1\" names several bars").arg(argument))
                  << ": " << candidates.join(QStringLiteral(", ")) << "\n";
            return ExitStatus::Usage;
        }
        *selected = matches.first();
        return ExitStatus::Done;
    }

    int openOrFail(Bar& open, const ListedBar& bar)
    {
        // Both channels must open, as in list; otherwise the failure is printed and Failed
        // returned.
        return open.open(bar.entry).both() ? ExitStatus::Done : fail(bar, oriactlText("cannot open the bar"));
    }

    int list()
    {
        QJsonArray array;
        for (const ListedBar& bar : listBars(installedPlatform()->videoInputs(), m_family)) {
            Bar open(*installedPlatform());
            QString firmware;
            QString audio;
            // A bar that cannot be opened on both channels is still listed, with empty versions.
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
            if (!m_json)
                m_out << bar.entry.index << "  " << bar.entry.name << "  "
                      << oriactlText("model %1  firmware %2  audio %3").arg(bar.model, firmware, audio) << "  "
                      << placeText(bar.entry) << "\n";
        }
        if (m_json)
            m_out << QJsonDocument(array).toJson(QJsonDocument::Indented);
        return ExitStatus::Done;
    }

    int show(const ListedBar& bar)
    {
        Bar open(*installedPlatform());
        if (const int status = openOrFail(open, bar))
            return status;
        QJsonObject object;
        // Every setting is read before the JSON is printed, so one unreadable setting fails the
        // whole command, and JSON output then prints nothing.
        for (const BarSetting& setting : BarSettings::all()) {
            int value = 0;
            if (!open.read(setting, &value))
                return fail(bar, oriactlText("cannot read %1").arg(setting.name));
            object.insert(setting.name, value);
            if (!m_json)
                m_out << setting.name << ": " << BarSettings::valueText(setting, value) << "\n";
        }
        if (m_json)
            m_out << QJsonDocument(object).toJson(QJsonDocument::Indented);
        return ExitStatus::Done;
    }

    int set(const ListedBar& bar, const QStringList& pairs)
    {
        // Every pair is checked before the first one is sent.
        QVector<QPair<const BarSetting*, int>> changes;
        // execute has already made the count even, so each i has its value at i + 1.
        for (int i = 0; i + 1 < pairs.size(); i += 2) {
            const BarSetting* setting = BarSettings::find(pairs[i]);
            if (!setting)
                return usage(oriactlText("unknown setting \"%1\"").arg(pairs[i]));
            int value = 0;
            if (!BarSettings::parseValue(*setting, pairs[i + 1], &value))
                return usage(oriactlText("\"%1\" is not a value of %2").arg(pairs[i + 1], setting->name));
            // A restarting setting must be the last pair: with 4 operands, i = 0 is turned away (2
            // < 4) and i = 2 passes (4 < 4 is false).
            if (setting->restartsBar && i + 2 < pairs.size())
                return usage(oriactlText("%1 restarts the bar, so it comes last").arg(setting->name));
            changes.append({setting, value});
        }
        Bar open(*installedPlatform());
        if (const int status = openOrFail(open, bar))
            return status;
        // Nothing is sent unless the bar takes every value.
        for (const auto& change : changes) {
            // Every value is checked against the opened bar before anything is sent.
            const RangeCheck check = open.checkRange(*change.first, change.second);
            const QString problem = valueProblem(*change.first, change.second, check);
            if (!problem.isEmpty())
                return usage(problem);
            // No problem was found but the range could not be read, so the bar's limits are
            // unknown and nothing is sent.
            if (!check.allows())
                return fail(bar, oriactlText("cannot read the range of %1, nothing was sent").arg(change.first->name));
        }
        for (const auto& change : changes) {
            const BarSetting& setting = *change.first;
            // A restarting setting is sent with no read-back, since the bar goes away. Being last,
            // the break only ends the loop.
            if (setting.restartsBar) {
                if (!setting.set(open.uvc(), change.second))
                    return fail(bar, oriactlText("the bar refused %1 %2").arg(setting.name).arg(change.second));
                m_out << oriactlText("The bar restarts to apply %1.").arg(setting.name) << "\n";
                break;
            }
            const SettingReadBack result = open.apply(setting, change.second);
            if (!result.sent)
                return fail(bar, oriactlText("the bar refused %1 %2").arg(setting.name).arg(change.second));
            if (!result.read)
                return fail(bar, oriactlText("cannot read back %1").arg(setting.name));
            // Changes already applied stay on the bar when a later one fails or reads back
            // differently.
            if (result.value != change.second)
                return fail(bar, oriactlText("%1 set to %2 reads back %3")
                                     .arg(setting.name)
                                     .arg(change.second)
                                     .arg(result.value));
        }
        return ExitStatus::Done;
    }

    int preset(const ListedBar& bar, const QStringList& operands)
    {
        // execute guarantees exactly two operands here.
        const QString action = operands[0];
        const QString number = operands[1];
        if ((action != QLatin1String("save") && action != QLatin1String("load"))
            || (number != QLatin1String("1") && number != QLatin1String("2")))
            return usage(oriactlText("preset takes save|load 1|2"));
        Bar open(*installedPlatform());
        if (const int status = openOrFail(open, bar))
            return status;
        const bool done = action == QLatin1String("save") ? open.uvc().SavePreset(number.toInt())
                                                          : open.uvc().LoadPreset(number.toInt());
        return done ? ExitStatus::Done : fail(bar, oriactlText("the bar refused to %1 preset %2").arg(action, number));
    }

    int reset(const ListedBar& bar)
    {
        // --yes skips the question. Without it, only a terminal can confirm.
        if (!m_yes) {
            if (!m_onTerminal)
                return usage(oriactlText("reset needs --yes when not run on a terminal"));
            // The flush shows the prompt before the read waits for input.
            m_out << oriactlText("Restore the factory defaults of bar %1? [y/N] ").arg(describe(bar)) << Qt::flush;
            QTextStream in(stdin);
            // Only "y" or "yes", in any case and with spaces trimmed, confirms; anything else, an
            // empty line included, cancels with Usage.
            const QString answer = in.readLine().trimmed().toLower();
            if (answer != QLatin1String("y") && answer != QLatin1String("yes")) {
                m_err << "oriactl: " << oriactlText("reset not confirmed") << "\n";
                return ExitStatus::Usage;
            }
        }
        Bar open(*installedPlatform());
        if (const int status = openOrFail(open, bar))
            return status;
        return open.uvc().RestoreFactoryDefaults() ? ExitStatus::Done
                                                   : fail(bar, oriactlText("the bar refused the factory reset"));
    }

    // Checks the package as the window does; `model` -1 takes any model (a
    // bar in its boot loader does not tell its own). Without its unpacked
    // package unless usable.
    PackageCheck checkedPackage(const QString& archive, int model, QString* problem)
    {
        bool interrupted = false;
        // A stopped check gives an empty PackageCheck, and its problem says the check was stopped.
        const PackageCheck check = runPackageCheck(archive, model, m_upgrades.packageFolder, &interrupted);
        if (interrupted) {
            *problem = oriactlText("the package check was stopped");
            return PackageCheck();
        }
        if (check.usable())
            return check;
        *problem = plainText(check.failure.message);
        // Other failure kinds get their subject appended in parentheses.
        if (check.failure.kind != Failure::Kind::CannotWrite)  // that message names the folder and why
            *problem += QStringLiteral(" (%1)").arg(check.failure.what);
        return PackageCheck();
    }

    UpgradeRunOutput runOutput() const { return {m_out, m_err, m_onTerminal, m_json}; }

    int upgrade(const ListedBar& bar, const QString& archive)
    {
        // The locks live until upgrade returns, so they also cover the wait for the bar's new
        // version.
        UpgradeLocks locks;
        switch (locks.take(bar.deviceId())) {
        case UpgradeLocks::Outcome::Taken: break;
        case UpgradeLocks::Outcome::BarBusy: return fail(bar, oriactlText("another upgrade of this bar is under way"));
        case UpgradeLocks::Outcome::BootLoaderBusy: return fail(bar, bootLoaderBusy());
        case UpgradeLocks::Outcome::FolderUnusable: return fail(bar, locks.problem());
        }
        QString problem;
        // The bar's model comes from its friendly name, so a package for another model fails the
        // check.
        const PackageCheck package =
            checkedPackage(archive, ModelCatalogue::modelIndexForName(bar.entry.name), &problem);
        // Without a staged package, problem holds the reason from checkedPackage.
        if (!package.staged)
            return fail(bar, problem);
        UpgradeRunResult result;
        {
            // The block ends this Bar before the version check, which opens the bar afresh once it
            // restarts.
            Bar open(*installedPlatform());
            if (const int status = openOrFail(open, bar))
                return status;
            result = runUpgradeWorker(installedPlatform()->massStorage(), m_family, true, &open.uvc(), bar.entry.port,
                                      package.staged->path(), package.plan, m_upgrades.clock, runOutput());
        }
        // A stopped run is reported on its own, apart from other failures.
        if (result.stopped())
            return fail(bar, oriactlText("upgrade stopped before the camera was switched into its upgrade mode"));
        if (!result.success)
            return fail(bar, result.message);
        return checkVersionAfterUpgrade(bar);
    }

    // The bar restarts with its new firmware; it is waited for, a second
    // at a time, and its version read. Its boot loader is looked for too,
    // as the window's watcher does: a bar that stays there needs `recover`.
    int checkVersionAfterUpgrade(const ListedBar& bar)
    {
        Pause pause(m_upgrades.clock);
        pause.begin();
        // Up to ComeBackSeconds attempts, one second apart.
        for (int attempt = 0; attempt < UpgradeThread::ComeBackSeconds; ++attempt) {
            if (Platform* platform = installedPlatform()) {
                ScsiTransport transport(platform->massStorage());
                transport.setPause(pause);
                transport.setBarPort(bar.entry.port);
                DeviceState state = DeviceStateUnrecognised;
                // A boot loader seen on an earlier attempt is waited out; only one still there on
                // the last attempt fails with the recover hint.
                if (transport.probeDevice(m_family, state) && attempt + 1 == UpgradeThread::ComeBackSeconds)
                    return fail(bar, oriactlText("the bar stays in its boot loader; use oriactl recover"));
            }
            // Events are processed here so the device layer's hot-plug news updates the bar list
            // read next.
            QCoreApplication::processEvents();  // the device layer's hot-plug news
            for (const ListedBar& listed : listBars(installedPlatform()->videoInputs(), m_family)) {
                // The bar is matched by device id, which stays the same when it comes back on the
                // same port.
                if (listed.deviceId() != bar.deviceId())
                    continue;
                Bar open(*installedPlatform());
                QString firmware;
                // The bar counts as back only once it opens on both channels and answers its
                // firmware version.
                if (open.open(listed.entry).both() && open.uvc().QueryFirmwareVersion(firmware)) {
                    if (m_json)
                        m_out << QJsonDocument(QJsonObject{{QStringLiteral("firmware"), firmware}})
                                     .toJson(QJsonDocument::Compact)
                              << "\n";
                    else
                        m_out << oriactlText("Bar %1 runs firmware %2").arg(describe(listed), firmware) << "\n";
                    return ExitStatus::Done;
                }
            }
            pause.wait(1000);
        }
        return fail(bar, oriactlText("the bar did not come back after its upgrade"));
    }

    int check()
    {
        Platform* platform = installedPlatform();
        // The same checks, printing and exit status as the check command.
        const QVector<CheckLine> lines = checkSetup(platform->setup(), platform->massStorage(), m_family);
        bool allOk = true;
        QJsonArray checks;
        // The verdicts in a column of their own, as wide as the wider one.
        QString okLabel = oriactlText("ok");
        QString problemLabel = oriactlText("PROBLEM");
        const int labelWidth = std::max(okLabel.size(), problemLabel.size()) + 2;
        okLabel = okLabel.leftJustified(labelWidth);
        problemLabel = problemLabel.leftJustified(labelWidth);
        for (const CheckLine& line : lines) {
            allOk = allOk && line.ok;
            if (!line.ok)
                qWarning().noquote() << "oriactl check:" << line.subject << line.detail;
            if (m_json) {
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
            const QString indent = line.bar.isEmpty() || line.subject == QLatin1String("bar") ? QString() : QStringLiteral("  ");
            m_out << (line.ok ? okLabel : problemLabel) << indent << subjectText(line.subject) << ": " << line.detail << "\n";
            if (!line.fix.isEmpty())
                m_out << QString(labelWidth, QLatin1Char(' ')) << indent << oriactlText("fix: %1").arg(line.fix) << "\n";
        }
        if (m_json)
            m_out << QJsonDocument(QJsonObject{{QStringLiteral("ok"), allOk}, {QStringLiteral("checks"), checks}})
                         .toJson();
        return allOk ? ExitStatus::Done : ExitStatus::Failed;
    }

    int recover(const QString& port, const QString& archive)
    {
        UpgradeLocks locks;
        // Recovery takes the boot-loader lock with no bar id. When the locks report no problem of
        // their own, the busy message is printed instead.
        if (locks.take(QString()) != UpgradeLocks::Outcome::Taken) {
            m_err << "oriactl: " << (locks.problem().isEmpty() ? bootLoaderBusy() : locks.problem()) << "\n";
            return ExitStatus::Failed;
        }
        QString problem;
        // -1 accepts a package for any model, since a bar in its boot loader does not tell its
        // model.
        const PackageCheck package = checkedPackage(archive, -1, &problem);
        if (!package.staged) {
            m_err << "oriactl: " << problem << "\n";
            return ExitStatus::Failed;
        }
        // No bar is open during recovery, so no extension unit is passed; PORT, which may be
        // empty, picks the bar.
        const UpgradeRunResult result =
            runUpgradeWorker(installedPlatform()->massStorage(), m_family, false, nullptr, port, package.staged->path(),
                             package.plan, m_upgrades.clock, runOutput());
        if (!result.success) {
            // A stop before the first boot-loader command is reported apart from a failure, and is
            // not logged.
            if (result.stopped()) {
                m_err << "oriactl: " << oriactlText("recovery stopped before the first boot-loader command") << "\n";
                return ExitStatus::Failed;
            }
            m_err << "oriactl: " << oriactlText("recovery failed: %1").arg(result.message) << "\n";
            qWarning().noquote() << "oriactl: recovery failed:" << result.message;
            return ExitStatus::Failed;
        }
        // In JSON mode the run's own output already reports each step, so no closing line is
        // added.
        if (!m_json)
            m_out << oriactlText("The bar is recovered and restarts.") << "\n";
        return ExitStatus::Done;
    }

    QTextStream& m_out;
    QTextStream& m_err;
    int m_family;
    bool m_json;
    bool m_yes;
    bool m_onTerminal;
    UpgradeSetup m_upgrades;
};

// Options come first, then "--", then the command and its operands in their
// order: a negative VALUE ("tilt -10") is an operand, not an option.
QStringList optionsFirst(const QStringList& arguments)
{
    QStringList options;
    QStringList operands;
    for (const QString& argument : arguments) {
        // Only a dash followed by a digit counts as a number, so "-10" is an operand while "-" and
        // "--json" are options.
        const bool negativeNumber = argument.size() > 1 && argument[0] == QLatin1Char('-') && argument[1].isDigit();
        const bool option = argument.startsWith(QLatin1Char('-')) && !negativeNumber;
        (option ? options : operands).append(argument);
    }
    // Example: "set tilt -10 --json" becomes "--json -- set tilt -10"; after "--" the parser takes
    // every word as positional.
    return options << QStringLiteral("--") << operands;
}

// `--simulate` takes an optional value, which QCommandLineParser cannot
// express: it is taken out before parsing.
bool takeSimulate(QStringList& arguments, QStringList* names)
{
    bool simulate = false;
    // Walking backwards lets removeAt drop entries without skipping any. With several values, the
    // leftmost non-empty one is read last and wins its names.
    for (int i = arguments.size() - 1; i >= 0; --i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--simulate") || argument.startsWith(QLatin1String("--simulate="))) {
            simulate = true;
            const QString value = argument.section(QLatin1Char('='), 1);
            // "--simulate" alone, or with an empty value, leaves names empty, which simulates one
            // bar of the branding.
            if (!value.isEmpty())
                *names = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
            arguments.removeAt(i);
        }
    }
    return simulate;
}

}  // namespace

int runOriactl(const QStringList& arguments, QTextStream& out, QTextStream& err,
               const PlatformInstaller& installPlatform, int productFamily, bool onTerminal,
               const UpgradeSetup& upgrades)
{
    QStringList rest = arguments;
    // --sim-window anywhere hands the whole run, minus that word, to the simulator bridge before
    // any other parsing.
    if (rest.removeAll(QStringLiteral("--sim-window")) > 0)
        return runOnSimulatorWindow(rest, out, err);
    QStringList simulatedNames;
    const bool simulate = takeSimulate(rest, &simulatedNames);

    QCommandLineParser parser;
    // --simulate and --sim-window are registered only so the help lists them; both were already
    // taken out of rest.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, oriactlText("Shows this help."));
    const QCommandLineOption json(
        QStringLiteral("json"), oriactlText("Prints JSON (list, show, check, profile; upgrade and recover: one object a step)."));
    const QCommandLineOption yes(QStringLiteral("yes"), oriactlText("Confirms a factory reset."));
    const QCommandLineOption simulateOption(
        QStringLiteral("simulate"),
        oriactlText("Runs on simulated bars: one of the branding, or --simulate=NAME[@SERIAL],..."));
    const QCommandLineOption simulatorWindow(
        QStringLiteral("sim-window"), oriactlText("Runs on the bars of the running oria-sim (not upgrade, recover, watch)."));
    const QList<QCommandLineOption> options{help, json, yes, simulateOption, simulatorWindow};
    parser.addOptions(options);
    // This Run only prints usage errors, so JSON and --yes do not matter yet.
    Run run(out, err, productFamily, false, false, onTerminal, upgrades);
    // The parser treats its first word as the program name, so one is put in front.
    if (!parser.parse(QStringList{QStringLiteral("oriactl")} + optionsFirst(rest)))
        return run.usage(parseProblem(parser, rest));

    const QStringList positional = parser.positionalArguments();
    const Command* command = positional.isEmpty() ? nullptr : findCommand(positional.first());
    // Help is answered before the platform is installed: with a known command it prints that
    // command's usage, else the full help.
    if (parser.isSet(help)) {
        if (command)
            out << oriactlText("Usage: oriactl %1").arg(QLatin1String(command->synopsis)) << "\n"
                << oriactlText(command->summary) << "\n";
        else
            out << optionsHelp(options) << commandsHelp();
        return ExitStatus::Done;
    }
    if (!command)
        return run.usage(positional.isEmpty() ? oriactlText("no command given")
                                              : oriactlText("unknown command \"%1\"").arg(positional.first()));
    // The platform is installed only for a known command, so help and usage errors never touch a
    // device.
    installPlatform(simulate, simulatedNames);
    Run commandRun(out, err, productFamily, parser.isSet(json), parser.isSet(yes), onTerminal, upgrades);
    return commandRun.execute(positional.first(), positional.mid(1));
}
