#pragma once

#include <QObject>

class QLabel;

// Stops the movie a label plays whenever the label is hidden: a hidden
// animation would go on waking the program for frames nobody sees.
class MovieStopWhenHidden : public QObject
{
public:
    // Watches `label`; deleted with it.
    static void install(QLabel* label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
