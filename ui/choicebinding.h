#pragma once

#include <QObject>
#include <QString>

#include "device/controloptions.h"

class Bar;
class QAbstractButton;
class QComboBox;
struct BarSetting;

// One selector or on/off button of a page bound to one row of the settings
// table. A selector shows the row's choices in the interface language, each
// item carrying its value, and its rows stand for those values alone; a
// button stands for off (0) and on (1). Values go to the bar through it
// (sent, read back and logged by the bar), and a value the bar reports for
// the row, not from this binding's own write, is shown without running the
// widget's handlers. The widget is not moved back when the bar refuses a
// value: it keeps the user's choice, as does value().
class ChoiceBinding : public QObject
{
    Q_OBJECT

public:
    // `setting`: the name of the row ("tracking-mode").
    ChoiceBinding(QComboBox* selector, const QString& setting, Bar& bar, bool chinese);
    ChoiceBinding(QAbstractButton* button, const QString& setting, Bar& bar);

    const BarSetting& setting() const { return m_setting; }
    // The value last chosen, sent, read or reported.
    int value() const { return m_value; }
    // The value of the selector's row; false outside the choices.
    bool valueAt(int index, int* value) const;

    // Reads the bar's value and shows it, logged after `logAs` when given
    // ("flicker state: 1"); false when the bar does not answer.
    bool read(const char* logAs = nullptr);
    // Sends the value (a button: the other of its two); false when the
    // send failed.
    bool send(int value);
    bool toggle();
    // A selector shows no row for a value outside its choices.
    void show(int value);

private:
    ChoiceBinding(QComboBox* selector, QAbstractButton* button, const QString& setting, Bar& bar);
    void showReported(const BarSetting& setting, int value);

    const BarSetting& m_setting;
    Bar& m_bar;
    QComboBox* m_selector;
    QAbstractButton* m_button;
    OptionTable m_choices;  // as the selector shows them
    int m_value = 0;
    bool m_sending = false;
};
