/*
 * Implements the profile subcommands and watch. Each profile action loads the bar's profile file
 * through ProfileStore, then reads or changes it, saves it back, or sends it to the bar. Any
 * failure goes through fail, which prints a line in oriactl's language to stderr, logs an English
 * one and returns Failed. Output is indented JSON when context.json is set, and text lines
 * otherwise. watch keeps a ProfileKeeper running inside an event loop until a termination signal
 * arrives.
 */
#include "cli/profilecommands.h"

#include "cli/commandcontext.h"
#include "cli/interruptwatch.h"
#include "cli/oriactllanguage.h"
#include "device/bar.h"
#include "device/barsettings.h"
#include "profile/profileapply.h"
#include "profile/profilekeeper.h"
#include "profile/profilestore.h"
#include "upgrade/barlock.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// An empty name is the default profile, so every message that names a profile goes through here
// and never prints empty quotes.
QString label(const QString& name)
{
    return name.isEmpty() ? oriactlText("the default profile") : oriactlText("profile \"%1\"").arg(name);
}

// The bar as the profile file knows it, in oriactl's language.
QString describe(const BarIdentity& bar)
{
    // The serial number is preferred; the USB port names the bar only when the serial is empty.
    if (!bar.serial.isEmpty())
        return oriactlText("%1, serial number %2").arg(bar.model, bar.serial);
    return oriactlText("%1 on USB port %2").arg(bar.model, bar.port);
}

// Unlike describe, JSON carries all three fields, even the empty ones.
QJsonObject barObject(const BarIdentity& bar)
{
    return {{QStringLiteral("model"), bar.model}, {QStringLiteral("serial"), bar.serial},
            {QStringLiteral("port"), bar.port}};
}

QJsonObject settingsObject(const BarProfile& profile)
{
    QJsonObject settings;
    for (auto it = profile.settings.begin(); it != profile.settings.end(); ++it)
        settings.insert(it.key(), it.value());
    return settings;
}

}  // namespace

ProfileCommands::ProfileCommands(const CommandContext& context) : m_context(context) {}

int ProfileCommands::fail(const BarIdentity& bar, const QString& what)
{
    // The person sees the text in oriactl's language with describe(); the log gets the
    // untranslated text with the bar's own describe().
    m_context.err << "oriactl: " << oriactlText("%1 (bar %2)").arg(what, describe(bar)) << "\n";
    qWarning().noquote() << "oriactl:" << what << "(bar" << bar.describe() << ")";
    return ExitStatus::Failed;
}

// "list" and "auto" parse their own operands; save, apply, show and delete share the [BAR] [NAME]
// form.
int ProfileCommands::run(const QStringList& operands)
{
    const QString action = operands.value(0);
    const QStringList rest = operands.mid(1);
    if (action == QLatin1String("list"))
        return list(rest);
    if (action == QLatin1String("auto")) {
        const QString state = rest.value(0);
        // Example: "auto on" and "auto off X" pass; "auto yes" or "auto on X Y" is a usage error.
        if ((state != QLatin1String("on") && state != QLatin1String("off")) || rest.size() > 2)
            return m_context.usage(oriactlText("profile auto takes on|off [BAR]"));
        ListedBar bar;
        if (const int status = m_context.select(rest.value(1), &bar))
            return status;
        return setAuto(bar, state == QLatin1String("on"));
    }
    const QStringList actions{QStringLiteral("save"), QStringLiteral("apply"), QStringLiteral("show"),
                              QStringLiteral("delete")};
    if (!actions.contains(action))
        return m_context.usage(oriactlText("profile takes save, apply, show, delete, list or auto"));
    // Example: "profile save A B C" is refused before any bar is selected.
    if (rest.size() > 2)
        return m_context.usage(oriactlText("profile %1 takes [BAR] [NAME]").arg(action));
    ListedBar bar;
    QString name;
    if (const int status = selectBarAndName(rest, &bar, &name))
        return status;
    if (action == QLatin1String("save"))
        return save(bar, name);
    if (action == QLatin1String("apply"))
        return apply(bar, name);
    if (action == QLatin1String("show"))
        return show(bar, name);
    return remove(bar, name);
}

int ProfileCommands::selectBarAndName(const QStringList& operands, ListedBar* bar, QString* name)
{
    QString barArgument;
    // Two operands are always BAR then NAME. With no operands, both stay empty, so the default
    // profile of whatever select picks for an empty argument is used.
    if (operands.size() == 2) {
        barArgument = operands[0];
        *name = operands[1];
    } else if (operands.size() == 1) {
        // A single operand that matches a connected bar is taken as BAR. A profile named like a
        // bar therefore needs the two-operand form to be reached by name.
        const bool namesABar = !matchBars(m_context.bars(), operands[0]).isEmpty();
        (namesABar ? barArgument : *name) = operands[0];
    }
    // select runs even when the operand became NAME; it then gets an empty bar argument.
    return m_context.select(barArgument, bar);
}

int ProfileCommands::save(const ListedBar& bar, const QString& name)
{
    // The existing file is loaded first, so the new profile is put into the file with the bar's
    // other profiles and its autoApply setting.
    const ProfileStore store;
    ProfileStore::Loaded loaded = store.load(bar.identity());
    // An unusable file stops the command before the bar is opened, so nothing is read from the
    // device.
    if (!loaded.usable())
        return fail(bar.identity(), loaded.problem);
    Bar open(m_context.platform);
    if (!open.open(bar.entry).both())
        return fail(bar.identity(), oriactlText("cannot open the bar"));
    BarProfile profile;
    profile.name = name;
    // The save time is stored in UTC; show and list print it in ISO form.
    profile.saved = QDateTime::currentDateTimeUtc();
    QString failure;
    // readProfile fills the profile's settings from the open bar; on failure its text is reported
    // and the file is left unsaved.
    if (!readProfile(open, &profile, &failure))
        return fail(bar.identity(), failure);
    loaded.file.put(profile);
    QString error;
    if (!store.save(loaded.file, &error))
        return fail(bar.identity(), error);
    qInfo().noquote() << "profile: saved" << label(name) << "of bar" << bar.identity().describe() << "in"
                      << store.pathFor(bar.identity());
    // JSON output repeats the saved settings and the file path; text output gives only their
    // count.
    if (m_context.json)
        m_context.out << QJsonDocument(QJsonObject{{QStringLiteral("bar"), barObject(bar.identity())},
                                           {QStringLiteral("name"), name},
                                           {QStringLiteral("file"), store.pathFor(bar.identity())},
                                           {QStringLiteral("settings"), settingsObject(profile)}})
                     .toJson(QJsonDocument::Indented);
    else
        m_context.out << oriactlText("Saved %1 of bar %2 (%3 settings) in %4")
                     .arg(label(name), describe(bar.identity()))
                     .arg(profile.settings.size())
                     .arg(store.pathFor(bar.identity()))
              << "\n";
    return ExitStatus::Done;
}

// The returned pointer points into loaded->file, so the caller's Loaded must outlive every use of
// it; this is why the caller supplies the storage.
const BarProfile* ProfileCommands::findProfile(const ListedBar& bar, const QString& name,
                                               ProfileStore::Loaded* loaded)
{
    *loaded = ProfileStore().load(bar.identity());
    if (!loaded->usable()) {
        fail(bar.identity(), loaded->problem);
        return nullptr;
    }
    const BarProfile* profile = loaded->file.find(name);
    // The failure is printed here, so callers only return Failed on null without printing again.
    if (!profile)
        fail(bar.identity(), oriactlText("the bar has no %1").arg(label(name)));
    return profile;
}

int ProfileCommands::apply(const ListedBar& bar, const QString& name)
{
    ProfileStore::Loaded loaded;
    const BarProfile* profile = findProfile(bar, name, &loaded);
    if (!profile)
        return ExitStatus::Failed;
    // upgrade lives until apply returns. When tryLock fails, apply refuses, so settings are never
    // sent while the lock is held elsewhere.
    BarLock upgrade(bar.deviceId());
    if (!upgrade.tryLock())
        return fail(bar.identity(), oriactlText("the bar is being upgraded"));
    Bar open(m_context.platform);
    if (!open.open(bar.entry).both())
        return fail(bar.identity(), oriactlText("cannot open the bar"));
    const ProfileOutcome outcome = applyProfile(open, *profile);
    // A non-empty refused list ends the command with every reason joined by "; ", before any
    // output on stdout.
    if (!outcome.refused.isEmpty())
        return fail(bar.identity(), oriactlText("%1 is not applied, nothing was sent: %2")
                                        .arg(label(name), outcome.refused.join(QStringLiteral("; "))));
    qInfo().noquote() << "profile: applied" << label(name) << "to bar" << bar.identity().describe()
                      << (outcome.ok() ? QStringLiteral("(%1 settings)").arg(outcome.sent)
                                       : QStringLiteral("with differences: ") + outcome.differences.join(QStringLiteral("; ")));
    // In JSON, restarts and the differences list are fields; the text form prints each difference
    // on its own line first.
    if (m_context.json) {
        m_context.out << QJsonDocument(QJsonObject{{QStringLiteral("bar"), barObject(bar.identity())},
                                           {QStringLiteral("name"), name},
                                           {QStringLiteral("sent"), outcome.sent},
                                           {QStringLiteral("differences"), QJsonArray::fromStringList(outcome.differences)},
                                           {QStringLiteral("restarts"), outcome.restarts}})
                     .toJson(QJsonDocument::Indented);
    } else {
        for (const QString& difference : outcome.differences)
            m_context.out << oriactlText("differs: %1").arg(difference) << "\n";
        m_context.out << oriactlText("Applied %1 to bar %2: %3 settings sent, %4 differ.")
                     .arg(label(name), describe(bar.identity()))
                     .arg(outcome.sent)
                     .arg(outcome.differences.size())
              << "\n";
        if (outcome.restarts)
            m_context.out << oriactlText("The bar restarts to apply %1.").arg(QStringLiteral("hd")) << "\n";
    }
    // Differences are reported on stderr too, and the exit status is Failed even though settings
    // were sent, so scripts see the mismatch.
    if (!outcome.ok())
        m_context.err << "oriactl: "
              << oriactlText("%1 settings of %2 differ on bar %3")
                     .arg(outcome.differences.size())
                     .arg(label(name), describe(bar.identity()))
              << "\n";
    return outcome.ok() ? ExitStatus::Done : ExitStatus::Failed;
}

int ProfileCommands::show(const ListedBar& bar, const QString& name)
{
    ProfileStore::Loaded loaded;
    const BarProfile* profile = findProfile(bar, name, &loaded);
    if (!profile)
        return ExitStatus::Failed;
    // speaker-volume is written only when the profile holds one.
    if (m_context.json) {
        QJsonObject object{{QStringLiteral("bar"), barObject(bar.identity())},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("saved"), profile->saved.toString(Qt::ISODate)},
                           {QStringLiteral("settings"), settingsObject(*profile)}};
        if (profile->speakerVolume)
            object.insert(QStringLiteral("speaker-volume"), *profile->speakerVolume);
        m_context.out << QJsonDocument(object).toJson(QJsonDocument::Indented);
        return ExitStatus::Done;
    }
    // Text output follows BarSettings::all() order, so a key in the file that is not a known
    // setting is not printed.
    for (const BarSetting& setting : BarSettings::all()) {
        if (profile->settings.contains(setting.name))
            m_context.out << setting.name << ": " << BarSettings::valueText(setting, profile->settings.value(setting.name))
                  << "\n";
    }
    if (profile->speakerVolume)
        m_context.out << "speaker-volume: " << *profile->speakerVolume << "\n";
    return ExitStatus::Done;
}

int ProfileCommands::remove(const ListedBar& bar, const QString& name)
{
    const ProfileStore store;
    ProfileStore::Loaded loaded = store.load(bar.identity());
    if (!loaded.usable())
        return fail(bar.identity(), loaded.problem);
    // remove returning false means no such profile; the file is then not written.
    if (!loaded.file.remove(name))
        return fail(bar.identity(), oriactlText("the bar has no %1").arg(label(name)));
    QString error;
    if (!store.save(loaded.file, &error))
        return fail(bar.identity(), error);
    // On success, delete and auto print nothing on stdout; only the log records them.
    qInfo().noquote() << "profile: deleted" << label(name) << "of bar" << bar.identity().describe();
    return ExitStatus::Done;
}

int ProfileCommands::setAuto(const ListedBar& bar, bool on)
{
    const ProfileStore store;
    ProfileStore::Loaded loaded = store.load(bar.identity());
    if (!loaded.usable())
        return fail(bar.identity(), loaded.problem);
    // Only the flag in the file changes; the bar is not opened.
    loaded.file.autoApply = on;
    QString error;
    if (!store.save(loaded.file, &error))
        return fail(bar.identity(), error);
    qInfo().noquote() << "profile: automatic application" << (on ? "on" : "off") << "for bar"
                      << bar.identity().describe();
    return ExitStatus::Done;
}

int ProfileCommands::list(const QStringList& operands)
{
    if (operands.size() > 1)
        return m_context.usage(oriactlText("profile list takes [BAR]"));
    const ProfileStore store;
    QStringList paths;
    if (!operands.isEmpty()) {
        ListedBar bar;
        if (const int status = m_context.select(operands.first(), &bar))
            return status;
        paths.append(store.pathFor(bar.identity()));
    } else {
        // With no operand, every profile file in the store is listed; with BAR, only that bar's
        // file path is.
        paths = store.files();
    }
    QJsonArray array;
    int status = ExitStatus::Done;
    for (const QString& path : paths) {
        const ProfileStore::Loaded loaded = ProfileStore::loadFile(path);
        // A Missing file is skipped silently, so a named bar without a file lists nothing and
        // still exits Done.
        if (loaded.status == ProfileStore::Loaded::Status::Missing)
            continue;
        // An unusable file is reported and the listing goes on; the exit status becomes Failed
        // only at the end.
        if (!loaded.usable()) {
            m_context.err << "oriactl: " << loaded.problem << "\n";
            status = ExitStatus::Failed;
            continue;
        }
        QJsonArray profiles;
        for (const BarProfile& profile : loaded.file.profiles) {
            profiles.append(QJsonObject{{QStringLiteral("name"), profile.name},
                                        {QStringLiteral("saved"), profile.saved.toString(Qt::ISODate)}});
            // Text form: one line per profile, then one line giving the file's
            // automatic-application state.
            if (!m_context.json)
                m_context.out << describe(loaded.file.bar) << "  "
                      << (profile.name.isEmpty() ? oriactlText("(default)") : profile.name) << "  "
                      << oriactlText("saved %1").arg(profile.saved.toString(Qt::ISODate)) << "\n";
        }
        if (!m_context.json)
            m_context.out << describe(loaded.file.bar) << "  "
                  << oriactlText("automatic application %1").arg(QLatin1String(loaded.file.autoApply ? "on" : "off"))
                  << "\n";
        // The JSON entry is built for each file even in text mode, but the array is printed only
        // when json is set.
        array.append(QJsonObject{{QStringLiteral("bar"), barObject(loaded.file.bar)},
                                 {QStringLiteral("file"), path},
                                 {QStringLiteral("auto-apply"), loaded.file.autoApply},
                                 {QStringLiteral("profiles"), profiles}});
    }
    if (m_context.json)
        m_context.out << QJsonDocument(array).toJson(QJsonDocument::Indented);
    return status;
}

int ProfileCommands::watch()
{
    ProfileKeeper keeper(ProfileKeeper::Role::Service, m_context.family, ProfileStore::defaultFolder(),
                         m_context.platform);
    // Started twice (the user service and the autostart entry): the first
    // one keeps the bars, the second has nothing to do.
    if (ProfileKeeper::serviceRunning()) {
        m_context.err << "oriactl: " << oriactlText("another oriactl watch is running; this one ends") << "\n";
        qInfo() << "oriactl watch: another one is running";
        return ExitStatus::Done;
    }
    // keeper.start failing ends the command with Failed before any bar is restored.
    if (!keeper.start()) {
        m_context.err << "oriactl: " << oriactlText("cannot watch for bars: the hot-plug news cannot be had (see the log)")
              << "\n";
        return ExitStatus::Failed;
    }
    qInfo() << "oriactl watch: restoring the bars' default profiles";
    m_context.out << oriactlText("Watching for bars; Ctrl-C ends.") << "\n" << Qt::flush;
    // Bars already connected are restored once here; the loop below only waits for the interrupt.
    keeper.restoreConnectedBars();
    QEventLoop loop;
    InterruptWatch interrupt;
    // The loop has no other way out, so watch returns only after a termination signal.
    QObject::connect(&interrupt, &InterruptWatch::interrupted, &loop, &QEventLoop::quit);
    loop.exec();
    qInfo() << "oriactl watch: ended";
    return ExitStatus::Done;
}
