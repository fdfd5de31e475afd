#pragma once

#include <QString>

class QTranslator;

// oriactl speaks the language the locale asks for, not the window's setting.
// Its own lines are looked up in the translator set here (context
// "oriactl"), English without one. That translator is apart from the
// application's, so oriactl run inside a Chinese oria-sim (--sim-window)
// does not take the window's language. It is the one the layers below word
// their texts in as well (app/messagetext.h).
namespace OriactlLanguage {
// nullptr: English.
void setTranslator(const QTranslator* translator);
const QTranslator* translator();
bool chinese();
}  // namespace OriactlLanguage

// One of oriactl's lines in its language.
QString oriactlText(const char* source);
