#pragma once

#include "platform/massstorage.h"

// Starts oria-sg-helper (beside the executable) for one sg node; null when
// it is missing or refuses the node (logged with the reason).
std::unique_ptr<MassStorageDevice> startSgHelperProcess(const QString& helperPath, const QString& sgNode);
