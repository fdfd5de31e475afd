#pragma once

#include <QProcessEnvironment>
#include <QString>

// Without a display the toolkit aborts with advice to reinstall the
// application. The window's programs ask first: empty when a display can be
// reached (or the user chose a Qt platform), else the one line to print
// before exiting with status 1.
QString missingDisplayMessage(const QString& program, const QProcessEnvironment& environment);
