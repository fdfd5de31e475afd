#include "cli/oriactllanguage.h"

#include <QTranslator>

namespace {
const QTranslator* g_translator = nullptr;
}

void OriactlLanguage::setTranslator(const QTranslator* translator)
{
    g_translator = translator;
}

const QTranslator* OriactlLanguage::translator()
{
    return g_translator;
}

bool OriactlLanguage::chinese()
{
    return g_translator != nullptr;
}

QString oriactlText(const char* source)
{
    if (g_translator) {
        const QString translated = g_translator->translate("oriactl", source);
        if (!translated.isEmpty())
            return translated;
    }
    return QString::fromUtf8(source);
}
