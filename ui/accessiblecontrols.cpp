/*
 * Describes two kinds of control to screen readers through a factory that Qt's accessibility
 * consults when it first needs a description of a widget. Non-editable QComboBox widgets get
 * SelectorAccessible, and QLabels carrying the link property get LinkAccessible. Every other
 * widget gets Qt's default description. markAsLink sets that property and drops any description
 * already made, so the factory is asked again.
 */
#include "ui/accessiblecontrols.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTextDocumentFragment>

namespace {

// Dynamic property that markAsLink sets to true; describe reads it to pick the link description.
const char* const kLinkProperty = "accessibleLink";

class SelectorAccessible : public QAccessibleWidget
{
public:
    explicit SelectorAccessible(QComboBox* selector)
        : QAccessibleWidget(selector, QAccessible::ComboBox)
    {
    }

    // Both the value and a missing accessible name fall back to the current choice, so an unnamed
    // selector still says something.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return selector()->currentText();
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return selector()->currentText();
        return QAccessibleWidget::text(t);
    }

    // The choices, as the selector's one child (its list).
    int childCount() const override { return 1; }
    // The popup's view is the only child; indexOfChild below is its inverse, returning -1 for any
    // other object.
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(selector()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == selector()->view() ? 0 : -1;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    // Both the show-menu and press actions open the popup; other actions go to the base class.
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction())
            selector()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    // The constructor only takes a QComboBox, so this cast always matches.
    QComboBox* selector() const { return static_cast<QComboBox*>(widget()); }
};

class LinkAccessible : public QAccessibleWidget
{
public:
    explicit LinkAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::Link)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // Rich label text is reduced to plain words, e.g. "<b>Help</b> " is read as "Help".
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return QTextDocumentFragment::fromHtml(static_cast<QLabel*>(widget())->text()).toPlainText().trimmed();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.linked = true;
        return s;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& action) override
    {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // The window opens a link on Enter; pressing it is the same.
        QCoreApplication::postEvent(widget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    }
};

// Returning nullptr leaves the object to Qt's default description, as happens for editable
// selectors and unmarked labels.
QAccessibleInterface* describe(const QString& className, QObject* object)
{
    if (className == QLatin1String("QComboBox")) {
        if (auto* selector = qobject_cast<QComboBox*>(object))
            return selector->isEditable() ? nullptr : new SelectorAccessible(selector);
    }
    if (className == QLatin1String("QLabel") && object->property(kLinkProperty).toBool())
        return new LinkAccessible(static_cast<QLabel*>(object));
    return nullptr;
}

}  // namespace

void AccessibleControls::install()
{
    // Function-level flag: later calls return early, so the factory is registered only once.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(describe);
}

void AccessibleControls::markAsLink(QLabel* label)
{
    // describe only sees this on the next description it makes, hence the removal below.
    label->setProperty(kLinkProperty, true);
    // A description made before (setting the label's name makes one) goes;
    // the next one asked for is the link's.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
