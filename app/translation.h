#pragma once

#include <QString>

class QProcessEnvironment;
class QTranslator;

// The program's Chinese translation, zh_tr.qm: beside the executables (the
// build folder), or in the data folder of an installed program.
bool loadChineseTranslation(QTranslator& translator, const QString& applicationDir);

// Whether the locale asks for Chinese messages, read as gettext reads it:
// LANGUAGE (its first entry), then LC_ALL, LC_MESSAGES, LANG; a locale set
// to C or POSIX turns LANGUAGE off. A value starting with "zh" is Chinese.
bool localeAsksForChinese(const QProcessEnvironment& environment);
