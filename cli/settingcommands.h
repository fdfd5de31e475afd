#pragma once

#include <QStringList>

struct CommandContext;
struct ListedBar;

// `show`: every setting of the Controls and Color Adjustment pages, read
// from the bar.
int showCommand(const CommandContext& context, const ListedBar& bar);
// `set NAME VALUE ...`: the settings in the order given, each read back.
// Nothing is sent unless the bar takes every value.
int setCommand(const CommandContext& context, const ListedBar& bar, const QStringList& pairs);
