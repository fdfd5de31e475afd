#pragma once

#include "profile/barlist.h"
#include "upgrade/upgradesetup.h"

#include <QString>
#include <QVector>

class Bar;
class Platform;
class QTextStream;

// Exit statuses of oriactl.
namespace ExitStatus {
constexpr int Done = 0;
constexpr int Failed = 1;  // the bar refused or failed
constexpr int Usage = 2;
constexpr int NoSuchBar = 3;
}  // namespace ExitStatus

// Prints a usage error; returns ExitStatus::Usage.
int usageError(QTextStream& err, const QString& message);

// What an oriactl command runs with: the platform its bars are on, where it
// prints, the options given, and the steps every command takes alike.
struct CommandContext {
    Platform& platform;
    QTextStream& out;
    QTextStream& err;
    int family;  // the product family of the bars looked at
    bool json = false;
    bool yes = false;  // a factory reset is confirmed
    bool onTerminal = false;
    UpgradeSetup upgrades;  // where `upgrade` and `recover` unpack their packages

    // The connected bars of the family, as `list` shows them.
    QVector<ListedBar> bars() const;
    // Resolves BAR (empty: the one bar connected) to one connected bar, or
    // prints why not and returns the exit status.
    int select(const QString& argument, ListedBar* bar) const;
    // Opens both channels of the bar in `opened`, or prints that it cannot
    // and returns ExitStatus::Failed.
    int open(Bar& opened, const ListedBar& bar) const;
    int usage(const QString& message) const { return usageError(err, message); }
    // Prints and logs what went wrong on the bar; returns ExitStatus::Failed.
    int fail(const ListedBar& bar, const QString& what) const;
};

// The bar's USB port and serial number in oriactl's language.
QString placeText(const CameraEntry& entry);
// The bar's index, name, USB port and serial number in oriactl's language.
QString describe(const ListedBar& bar);
