#include "cli/oriactllanguage.h"

#include "app/messagetext.h"

// One translator for oriactl's own lines and for the texts the layers below
// word for it.
void OriactlLanguage::setTranslator(const QTranslator* translator)
{
    MessageLanguage::setTranslator(translator);
}

const QTranslator* OriactlLanguage::translator()
{
    return MessageLanguage::translator();
}

bool OriactlLanguage::chinese()
{
    return MessageLanguage::translator() != nullptr;
}

QString oriactlText(const char* source)
{
    return messageText("oriactl", source);
}
