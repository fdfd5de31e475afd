#pragma once

#include <QObject>

#include "platform/standardproperty.h"

class Bar;
class QCheckBox;
class QLabel;
class QSlider;
struct BarSetting;
struct PropertyLimits;

// A colour slider, its value label and its "Auto" box bound to one colour
// value of the settings table, on one bar.
// The slider takes the range and value the bar told last, sends each move
// through the bar (read back and logged there), and follows the changes the
// bar reports without sending them back. The box's own handler (the
// window's by-name slot) calls applyAutomatic.
class SliderBinding : public QObject
{
    Q_OBJECT

public:
    struct Widgets
    {
        QSlider* slider;
        QLabel* value;
        QCheckBox* automatic;
    };

    SliderBinding(const Widgets& widgets, Bar& bar, StandardProperty property, QObject* parent = nullptr);

    // The range and value read last; the slider's handler is connected the
    // first time.
    void showRange();
    // The value read last, set as a move would set it (the handler runs when
    // the slider moves).
    void showLastRead();
    // The user's value, sent unless the camera has the value in its hands.
    void write(int value);
    // The box's state: automatic from the default read last, or manual from
    // the value shown last.
    void applyAutomatic();
    // The default read last, sent without a read-back.
    void restoreDefault();
    bool showsDefault() const;
    void setEnabled(bool enable);
    // Without a camera there is no value to show: no handle, no number.
    void showEmpty(bool empty);

signals:
    // A value of the user's was sent; `kept`: the bar holds it now.
    void written(bool kept);

private:
    void showChange(const BarSetting& setting, int value);
    PropertyLimits& limits() const;
    int& current() const;

    Widgets m_widgets;
    Bar& m_bar;
    const BarSetting& m_manual;
    bool m_writing = false;  // its own write's read-back is not shown: the tip shows it
};
