#pragma once

#include <QString>

class QPushButton;
class QWidget;

// What the program's dialogs share for the keyboard and screen readers.
namespace DialogDefaults {

// Enter answers Cancel until the user moves to the other button: a question
// whose OK changes the device is never answered by a stray Enter.
void makeCancelTheDefault(QPushButton* cancel, QPushButton* ok);

// The name a screen reader gives a dialog: the heading of its rich text,
// or its first line where it has none.
QString nameOf(const QString& richText);

// Names the dialog after its text.
void nameDialog(QWidget* dialog, const QString& richText);

}  // namespace DialogDefaults
