/*
 * Gives the program's dialogs their keyboard defaults and accessible names; makeCancelTheDefault
 * leaves a FocusOnShow filter on the dialog so that Cancel gets the focus back each time the
 * dialog is shown.
 */
#include "ui/dialogdefaults.h"

#include <QEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace {

// Gives the button the focus each time its dialog shows: the focus set
// before does not survive the dialog being given its parent window.
class FocusOnShow : public QObject
{
public:
    // Parented to the dialog, so it is deleted with it.
    FocusOnShow(QWidget* dialog, QWidget* button)
        : QObject(dialog)
        , m_button(button)
    {
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            m_button->setFocus(Qt::OtherFocusReason);
        // The dialog still gets its Show event.
        return false;
    }

private:
    QWidget* m_button;
};

}  // namespace

void DialogDefaults::makeCancelTheDefault(QPushButton* cancel, QPushButton* ok)
{
    ok->setAutoDefault(false);
    ok->setDefault(false);
    cancel->setAutoDefault(true);
    cancel->setDefault(true);
    cancel->setFocus();
    new FocusOnShow(cancel->window(), cancel);
}

QString DialogDefaults::nameOf(const QString& richText)
{
    // The match is non-greedy and may span lines, so "<h3>Get Ready</h3>…" gives "Get Ready"; with
    // no heading the whole text is converted, so "<p>Saved.</p><p>Retry?</p>" gives "Saved.".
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
