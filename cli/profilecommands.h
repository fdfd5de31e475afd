#pragma once

#include "profile/barlist.h"
#include "profile/profilestore.h"

#include <QStringList>
#include <QTextStream>

#include <functional>

// oriactl's `profile` and `watch` commands.
class ProfileCommands {
public:
    // Resolves a BAR argument to one connected bar, or prints why not and
    // returns the exit status.
    using SelectBar = std::function<int(const QString& argument, ListedBar* bar)>;

    ProfileCommands(QTextStream& out, QTextStream& err, int productFamily, bool json, SelectBar select);

    // `profile ACTION ...`: the operands after "profile".
    int run(const QStringList& operands);
    // `watch`: restores the bars' default profiles until interrupted.
    int watch();


private:
    int usage(const QString& message);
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

    QTextStream& m_out;
    QTextStream& m_err;
    int m_family;
    bool m_json;
    SelectBar m_select;
};
