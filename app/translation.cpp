#include "app/translation.h"

#include <QProcessEnvironment>
#include <QTranslator>

bool loadChineseTranslation(QTranslator& translator, const QString& applicationDir)
{
    const QString file = QStringLiteral("zh_tr.qm");
    return translator.load(file, applicationDir)
           || translator.load(file, applicationDir + QStringLiteral("/../share/velquarin-oria"));
}

bool localeAsksForChinese(const QProcessEnvironment& environment)
{
    QString locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = environment.value(QLatin1String(name));
        if (!locale.isEmpty())
            break;
    }
    // gettext's rule: plain C (ASCII) turns LANGUAGE off; C.UTF-8 does not.
    // No locale at all leaves LANGUAGE on here, unlike gettext.
    const bool plainC = locale == QLatin1String("C") || locale == QLatin1String("POSIX");
    const QString language = environment.value(QStringLiteral("LANGUAGE")).section(QLatin1Char(':'), 0, 0);
    if (!language.isEmpty() && !plainC)
        return language.startsWith(QLatin1String("zh"));
    return locale.startsWith(QLatin1String("zh"));
}
