#pragma once

#include <QString>

struct CommandContext;
struct ListedBar;

// A usage error unless `path` is a regular file; checked before a bar is
// looked for.
int checkPackageArgument(const CommandContext& context, const QString& path);

// `upgrade PACKAGE.zip`: checks the package as the window does, upgrades the
// bar's firmware, then waits for the bar to come back and reads its version.
int upgradeCommand(const CommandContext& context, const ListedBar& bar, const QString& archive);
// `recover [PORT] PACKAGE.zip`: upgrades a bar stuck in a boot stage (with
// several, the one on USB port `port`).
int recoverCommand(const CommandContext& context, const QString& port, const QString& archive);
