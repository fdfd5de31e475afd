#pragma once

#include <QString>

struct CommandContext;
struct ListedBar;

// `preset save|load 1|2`: saves or recalls the camera position of a preset.
int presetCommand(const CommandContext& context, const ListedBar& bar, const QString& action, const QString& number);
