#pragma once

struct CommandContext;

// `check`: this computer before an upgrade, a line per thing looked at.
// Exit status 0 when all is well, 1 otherwise.
int checkCommand(const CommandContext& context);
