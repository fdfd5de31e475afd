#include "cli/oriactl.h"

#include "cli/checkcommand.h"
#include "cli/listcommand.h"
#include "cli/oriactlhelp.h"
#include "cli/oriactllanguage.h"
#include "cli/presetcommand.h"
#include "cli/profilecommands.h"
#include "cli/resetcommand.h"
#include "cli/settingcommands.h"
#include "cli/simulatorbridge.h"
#include "cli/upgradecommands.h"
#include "device/barsettings.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

// Every option is a switch: a parse fails on an unknown one or on a value
// given to one.
QString parseProblem(const QCommandLineParser& parser, const QStringList& arguments)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return oriactlText("unknown option \"%1\"").arg(unknown.first());
    for (const QString& argument : arguments)
        if (argument.startsWith(QLatin1Char('-')) && argument.contains(QLatin1Char('=')))
            return oriactlText("the option %1 takes no value").arg(argument.section(QLatin1Char('='), 0, 0));
    return parser.errorText();
}

// How many operands the command takes after BAR, given this many in all.
int ownOperandCount(const QString& command, int given)
{
    if (command == QLatin1String("preset"))
        return 2;
    if (command == QLatin1String("set"))
        return given - given % 2;  // NAME VALUE pairs
    if (command == QLatin1String("upgrade"))
        return 1;
    return 0;
}

int recover(const CommandContext& context, QStringList operands)
{
    if (operands.size() != 1 && operands.size() != 2)
        return context.usage(oriactlText("recover takes [PORT] PACKAGE.zip"));
    const QString port = operands.size() == 2 ? operands.takeFirst() : QString();
    if (!port.isEmpty() && !QRegularExpression(QStringLiteral("^\\d+-\\d+(\\.\\d+)*$")).match(port).hasMatch())
        return context.usage(oriactlText("\"%1\" is no USB port path (such as 1-2.3)").arg(port));
    if (const int status = checkPackageArgument(context, operands.first()))
        return status;
    return recoverCommand(context, port, operands.first());
}

// The commands that start with [BAR]: it is there when the operands are one
// more than the command itself takes.
int runOnBar(const CommandContext& context, const QString& command, QStringList operands)
{
    const int own = ownOperandCount(command, operands.size());
    if (operands.size() != own && operands.size() != own + 1)
        return context.usage(oriactlText("wrong number of arguments for %1").arg(command));
    if (command == QLatin1String("set") && own == 0)
        return context.usage(oriactlText("set needs NAME VALUE pairs"));
    // An odd count that starts with a setting's name lacks its last value.
    if (command == QLatin1String("set") && operands.size() > own && BarSettings::find(operands.first()))
        return context.usage(oriactlText("%1 needs a value").arg(operands.last()));
    const QString barArgument = operands.size() > own ? operands.takeFirst() : QString();
    if (command == QLatin1String("upgrade"))
        if (const int status = checkPackageArgument(context, operands.first()))
            return status;
    ListedBar bar;
    if (const int status = context.select(barArgument, &bar))
        return status;
    if (command == QLatin1String("set"))
        return setCommand(context, bar, operands);
    if (command == QLatin1String("preset"))
        return presetCommand(context, bar, operands[0], operands[1]);
    if (command == QLatin1String("reset"))
        return resetCommand(context, bar);
    if (command == QLatin1String("upgrade"))
        return upgradeCommand(context, bar, operands.first());
    return showCommand(context, bar);
}

int runCommand(const CommandContext& context, const QString& command, const QStringList& operands)
{
    if (command == QLatin1String("list"))
        return operands.isEmpty() ? listCommand(context) : context.usage(oriactlText("list takes no arguments"));
    if (command == QLatin1String("check"))
        return operands.isEmpty() ? checkCommand(context) : context.usage(oriactlText("check takes no arguments"));
    if (command == QLatin1String("recover"))
        return recover(context, operands);
    if (command == QLatin1String("profile"))
        return ProfileCommands(context).run(operands);
    if (command == QLatin1String("watch"))
        return operands.isEmpty() ? ProfileCommands(context).watch()
                                  : context.usage(oriactlText("watch takes no arguments"));
    return runOnBar(context, command, operands);
}

// Options come first, then "--", then the command and its operands in their
// order: a negative VALUE ("tilt -10") is an operand, not an option.
QStringList optionsFirst(const QStringList& arguments)
{
    QStringList options;
    QStringList operands;
    for (const QString& argument : arguments) {
        const bool negativeNumber = argument.size() > 1 && argument[0] == QLatin1Char('-') && argument[1].isDigit();
        const bool option = argument.startsWith(QLatin1Char('-')) && !negativeNumber;
        (option ? options : operands).append(argument);
    }
    return options << QStringLiteral("--") << operands;
}

// `--simulate` takes an optional value, which QCommandLineParser cannot
// express: it is taken out before parsing.
bool takeSimulate(QStringList& arguments, QStringList* names)
{
    bool simulate = false;
    for (int i = arguments.size() - 1; i >= 0; --i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--simulate") || argument.startsWith(QLatin1String("--simulate="))) {
            simulate = true;
            const QString value = argument.section(QLatin1Char('='), 1);
            if (!value.isEmpty())
                *names = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
            arguments.removeAt(i);
        }
    }
    return simulate;
}

}  // namespace

int runOriactl(const QStringList& arguments, QTextStream& out, QTextStream& err, const PlatformMaker& makePlatform,
               int productFamily, bool onTerminal, const UpgradeSetup& upgrades)
{
    QStringList rest = arguments;
    if (rest.removeAll(QStringLiteral("--sim-window")) > 0)
        return runOnSimulatorWindow(rest, out, err);
    QStringList simulatedNames;
    const bool simulate = takeSimulate(rest, &simulatedNames);

    QCommandLineParser parser;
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
    if (!parser.parse(QStringList{QStringLiteral("oriactl")} + optionsFirst(rest)))
        return usageError(err, parseProblem(parser, rest));

    const QStringList positional = parser.positionalArguments();
    const CommandHelp* command = positional.isEmpty() ? nullptr : findCommandHelp(positional.first());
    if (parser.isSet(help)) {
        out << (command ? commandHelp(*command) : oriactlHelp(options));
        return ExitStatus::Done;
    }
    // "profile list" names a help entry; as one argument it is no command.
    if (!command || positional.first().contains(QLatin1Char(' ')))
        return usageError(err, positional.isEmpty() ? oriactlText("no command given")
                                                    : oriactlText("unknown command \"%1\"").arg(positional.first()));
    const CommandContext context{makePlatform(simulate, simulatedNames),
                                 out,
                                 err,
                                 productFamily,
                                 parser.isSet(json),
                                 parser.isSet(yes),
                                 onTerminal,
                                 upgrades};
    return runCommand(context, positional.first(), positional.mid(1));
}
