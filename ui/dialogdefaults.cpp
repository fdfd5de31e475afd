#include "ui/dialogdefaults.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocumentFragment>

void DialogDefaults::makeCancelTheDefault(QPushButton* cancel, QPushButton* ok)
{
    ok->setAutoDefault(false);
    ok->setDefault(false);
    cancel->setAutoDefault(true);
    cancel->setDefault(true);
    cancel->setFocus();
}

QString DialogDefaults::nameOf(const QString& richText)
{
    static const QRegularExpression heading(QStringLiteral("<h\\d>(.*?)</h\\d>"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = heading.match(richText);
    const QString html = match.hasMatch() ? match.captured(1) : richText;
    const QString plain = QTextDocumentFragment::fromHtml(html).toPlainText().trimmed();
    return plain.section(QLatin1Char('\n'), 0, 0).trimmed();
}

void DialogDefaults::nameDialog(QWidget* dialog, const QString& richText)
{
    dialog->setAccessibleName(nameOf(richText));
}
