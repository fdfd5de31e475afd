#pragma once

#include "app/messagetext.h"

#include <QtGlobal>

// A text of this folder's, marked with QT_TRANSLATE_NOOP("Profile", ...), in
// the language oriactl chose (English in the window's log).
inline QString profileText(const char* source)
{
    return messageText("Profile", source);
}
