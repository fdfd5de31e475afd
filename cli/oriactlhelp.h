#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>

// One of oriactl's commands as its help shows it.
struct CommandHelp {
    const char* name;
    const char* synopsis;
    const char* summary;
};

// The command of this name, or null.
const CommandHelp* findCommandHelp(const QString& name);
// `oriactl --help`: the options, then the commands, in oriactl's language
// (QCommandLineParser's own help would stay English).
QString oriactlHelp(const QList<QCommandLineOption>& options);
// `oriactl COMMAND --help`.
QString commandHelp(const CommandHelp& command);
