/*
 * Builds oriactl's help text from one static table of commands. The full help puts the option list
 * first, then each command's synopsis and translated summary. Per-command help and name lookup use
 * the same table. Summaries and headings go through oriactlText for translation, while synopses
 * and option names print as written. findCommandHelp returns a pointer into the static table, so
 * it stays valid for the life of the program.
 */
#include "cli/oriactlhelp.h"

#include "cli/oriactllanguage.h"
#include "device/barsettings.h"

#include <QStringList>

namespace {

// Commands print in the order of this table. The names "profile list" and "profile auto" hold a
// space, so findCommandHelp matches them only when the caller passes both words joined by one
// space.
const CommandHelp kCommands[] = {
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

QString commandsHelp()
{
    // The leading newline leaves a blank line between the options section and the commands
    // heading.
    QString text = QStringLiteral("\n%1\n").arg(oriactlText("Commands:"));
    for (const CommandHelp& command : kCommands)
        text += QStringLiteral("  %1\n      %2\n").arg(QLatin1String(command.synopsis), oriactlText(command.summary));
    // The paragraph is translated with its %1 still in place, and the settings list from
    // BarSettings::names() is filled in afterwards, so a translation only has to keep the
    // placeholder.
    text += QLatin1Char('\n')
            + oriactlText("BAR is an index from `list`, a name, a USB port path (1-2.3) or a serial number;\n"
                          "it may be left out with one bar.\n"
                          "Settings: %1\n"
                          "Exit status: 0 done, 1 the bar refused or failed, 2 usage error, 3 no such bar.\n")
                  .arg(BarSettings::names().join(QStringLiteral(", ")));
    return text;
}

QString optionsHelp(const QList<QCommandLineOption>& options)
{
    QString text = oriactlText("Usage: oriactl [options] command") + QLatin1Char('\n')
                   + oriactlText("Controls the connected video bars from the command line.") + QLatin1String("\n\n")
                   + oriactlText("Options:") + QLatin1Char('\n');
    for (const QCommandLineOption& option : options) {
        QStringList names;
        for (const QString& name : option.names())
            names.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
        // The description is printed as the option gives it; it is not passed through oriactlText.
        text += QStringLiteral("  %1\n      %2\n").arg(names.join(QStringLiteral(", ")), option.description());
    }
    return text;
}

}  // namespace

const CommandHelp* findCommandHelp(const QString& name)
{
    for (const CommandHelp& command : kCommands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

QString oriactlHelp(const QList<QCommandLineOption>& options)
{
    // Options come first, then commands, which matches the "Usage: oriactl [options] command" line
    // at the top.
    return optionsHelp(options) + commandsHelp();
}

QString commandHelp(const CommandHelp& command)
{
    // The format string is translated before the synopsis is filled in, so the translation sees
    // "Usage: oriactl %1" and not each command's own text.
    return oriactlText("Usage: oriactl %1").arg(QLatin1String(command.synopsis)) + QLatin1Char('\n')
           + oriactlText(command.summary) + QLatin1Char('\n');
}
