#pragma once

#include <QString>

class QTranslator;

// The texts the layers below oriactl word themselves (a profile file's
// problems, a package's faults, a lock's problem, a system error) are
// English, or in the language of the translator set here: oriactl sets its
// own, chosen by the locale, so that every line it prints is in one
// language. The window sets none: these texts reach only its log there.
namespace MessageLanguage {
// nullptr: English.
void setTranslator(const QTranslator* translator);
const QTranslator* translator();
}  // namespace MessageLanguage

// `source`, marked with QT_TRANSLATE_NOOP in `context`, in that language.
QString messageText(const char* context, const char* source);

// The text of the system error `error` (an errno) in that language: the
// common ones worded by the program, the others as the system words them.
QString systemErrorText(int error);
