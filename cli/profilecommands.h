#pragma once

#include "profile/barlist.h"
#include "profile/profilestore.h"

#include <QStringList>

struct CommandContext;

// oriactl's `profile` and `watch` commands.
class ProfileCommands {
public:
    explicit ProfileCommands(const CommandContext& context);

    // `profile ACTION ...`: the operands after "profile".
    int run(const QStringList& operands);
    // `watch`: restores the bars' default profiles until interrupted.
    int watch();

private:
    int fail(const BarIdentity& bar, const QString& what);
    // Splits [BAR] [NAME]: a single operand is BAR when it names a connected
    // bar, else NAME.
    int selectBarAndName(const QStringList& operands, ListedBar* bar, QString* name);
    // The named profile of the bar, kept in `loaded`; null, with the
    // failure printed, when the file or the profile is not there.
    const BarProfile* findProfile(const ListedBar& bar, const QString& name, ProfileStore::Loaded* loaded);
    int save(const ListedBar& bar, const QString& name);
    int apply(const ListedBar& bar, const QString& name);
    int show(const ListedBar& bar, const QString& name);
    int remove(const ListedBar& bar, const QString& name);
    int setAuto(const ListedBar& bar, bool on);
    int list(const QStringList& operands);

    const CommandContext& m_context;
};
