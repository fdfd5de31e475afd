#pragma once

struct CommandContext;
struct ListedBar;

// `reset`: restores the bar's factory defaults, confirmed by --yes or, on a
// terminal, by the person's answer.
int resetCommand(const CommandContext& context, const ListedBar& bar);
