#pragma once

#include "profile/barprofile.h"

#include <QStringList>

class Bar;

// Reads every setting of the Controls and Color Adjustment pages, and the
// speaker volume where there is one, into `profile`; false, with the
// setting that failed, when the bar does not answer.
bool readProfile(Bar& bar, BarProfile* profile, QString* failure);

struct ProfileOutcome {
    // Found before anything was sent: then nothing was.
    QStringList refused;
    // Each "NAME VALUE reads back VALUE", or what the bar refused.
    QStringList differences;
    int sent = 0;
    // HD mode changed: the bar restarts to apply it.
    bool restarts = false;
    bool ok() const { return refused.isEmpty() && differences.isEmpty(); }
};

// Writes the profile back: first every value is checked against what the
// bar takes (its ranges), then each is sent and read back as the window
// does, in the order of the pages; a colour value whose automatic mode the
// profile has on is left to the bar; HD mode comes last and only when it
// differs, since it restarts the bar.
ProfileOutcome applyProfile(Bar& bar, const BarProfile& profile);
