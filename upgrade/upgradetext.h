#pragma once

#include "app/messagetext.h"

#include <QtGlobal>

// A text of this folder's (a package's faults, a lock's problem), marked with
// QT_TRANSLATE_NOOP("Upgrade", ...), in the language oriactl chose (English
// in the window's log).
inline QString upgradeText(const char* source)
{
    return messageText("Upgrade", source);
}
