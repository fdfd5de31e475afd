#pragma once

struct CommandContext;

// `list`: the connected bars with their index, name, model, versions, USB
// port and serial number.
int listCommand(const CommandContext& context);
