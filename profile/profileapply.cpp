/*
 * Captures a bar's settings into a profile and writes a profile back to the bar. readProfile walks
 * BarSettings::all() in order and stops at the first setting the bar cannot read. applyProfile
 * makes two passes over the same list. The first only range-checks the values and sends nothing if
 * any check fails. The second sends each value and reads it back, collecting differences instead
 * of stopping. A setting flagged restartsBar is held back until after the speaker volume, so any
 * restart it causes comes last.
 */
#include "profile/profileapply.h"

#include "device/bar.h"
#include "profile/profiletext.h"

namespace {

// The colour value whose automatic mode the profile turns on is the bar's.
bool leftToTheBar(const BarSetting& setting, const BarProfile& profile)
{
    // Only ProcAmp settings can be left to the bar. The profile must hold "NAME-auto" with a
    // non-zero value. A missing "-auto" entry reads as 0, so the setting is then applied as usual.
    return setting.kind == BarSetting::Kind::ProcAmp
           && profile.settings.value(setting.name + QStringLiteral("-auto"), 0) != 0;
}

// Returns an empty string when the value may be sent: it lies inside the range, or the bar gives
// no range to check. Otherwise returns one sentence for the refused list.
QString rangeProblem(Bar& bar, const BarSetting& setting, int value)
{
    const RangeCheck check = bar.checkRange(setting, value);
    switch (check.verdict) {
    case RangeCheck::Verdict::Unreadable:
        return profileText(QT_TRANSLATE_NOOP("Profile", "cannot read the range of %1")).arg(setting.name);
    case RangeCheck::Verdict::Outside:
        return profileText(QT_TRANSLATE_NOOP("Profile", "%1 %2 is outside the bar's range %3 to %4"))
            .arg(setting.name)
            .arg(value)
            .arg(check.range.minimum)
            .arg(check.range.maximum);
    case RangeCheck::Verdict::NoRange:
    case RangeCheck::Verdict::Inside:
        break;
    }
    return QString();
}

}  // namespace

// The map is cleared first, so on failure it keeps the settings read before the failing one.
// `failure` is written only when a read fails.
bool readProfile(Bar& bar, BarProfile* profile, QString* failure)
{
    profile->settings.clear();
    for (const BarSetting& setting : BarSettings::all()) {
        int value = 0;
        if (!bar.read(setting, &value)) {
            *failure = profileText(QT_TRANSLATE_NOOP("Profile", "cannot read %1")).arg(setting.name);
            return false;
        }
        profile->settings.insert(setting.name, value);
    }
    const int volume = bar.speaker().getVolume();
    // A negative volume from the speaker means there is none, so the profile then carries no
    // speakerVolume and applyProfile skips it.
    profile->speakerVolume = volume >= 0 ? std::optional<int>(volume) : std::nullopt;
    return true;
}

ProfileOutcome applyProfile(Bar& bar, const BarProfile& profile)
{
    ProfileOutcome outcome;
    for (const BarSetting& setting : BarSettings::all()) {
        // Settings the profile lacks, or leaves to the bar, are not checked. These are the same
        // ones the second pass skips.
        if (profile.settings.contains(setting.name) && !leftToTheBar(setting, profile)) {
            const QString problem = rangeProblem(bar, setting, profile.settings.value(setting.name));
            if (!problem.isEmpty())
                outcome.refused.append(problem);
        }
    }
    // Any refusal ends the call before anything is sent, so sent stays 0 and differences stays
    // empty.
    if (!outcome.refused.isEmpty())
        return outcome;

    // Holds the last setting met with restartsBar, sent only after everything else.
    const BarSetting* restarting = nullptr;
    for (const BarSetting& setting : BarSettings::all()) {
        if (!profile.settings.contains(setting.name) || leftToTheBar(setting, profile))
            continue;
        if (setting.restartsBar) {
            restarting = &setting;
            continue;
        }
        const int wanted = profile.settings.value(setting.name);
        const SettingReadBack result = bar.apply(setting, wanted);
        // Counts attempts, including values the bar then refused.
        ++outcome.sent;
        // Three kinds of difference: the send failed, the value cannot be read back, or it reads
        // back another number. A matching read-back adds nothing.
        if (!result.sent)
            outcome.differences.append(profileText(QT_TRANSLATE_NOOP("Profile", "the bar refused %1 %2"))
                .arg(setting.name).arg(wanted));
        else if (!result.read)
            outcome.differences.append(profileText(QT_TRANSLATE_NOOP("Profile", "%1 cannot be read back"))
                .arg(setting.name));
        else if (result.value != wanted)
            outcome.differences.append(
                profileText(QT_TRANSLATE_NOOP("Profile", "%1 %2 reads back %3"))
                    .arg(setting.name).arg(wanted).arg(result.value));
    }
    if (profile.speakerVolume) {
        SpeakerVolume speaker = bar.speaker();
        ++outcome.sent;
        // A non-zero result from setVolume counts as a refusal; otherwise the volume is read back
        // and compared.
        if (speaker.setVolume(*profile.speakerVolume) != 0)
            outcome.differences.append(profileText(QT_TRANSLATE_NOOP("Profile", "the speaker refused volume %1"))
                .arg(*profile.speakerVolume));
        else if (speaker.getVolume() != *profile.speakerVolume)
            outcome.differences.append(profileText(QT_TRANSLATE_NOOP("Profile", "speaker-volume %1 reads back %2"))
                                           .arg(*profile.speakerVolume)
                                           .arg(speaker.getVolume()));
    }
    if (restarting) {
        const int wanted = profile.settings.value(restarting->name);
        int current = 0;
        // An unreadable current value is a difference and nothing is sent. An equal value sends
        // nothing and leaves restarts false. For example, wanted 1 and current 0 add one to sent,
        // and restarts becomes whether the bar took the value.
        if (!bar.read(*restarting, &current)) {
            outcome.differences.append(profileText(QT_TRANSLATE_NOOP("Profile", "%1 cannot be read"))
                .arg(restarting->name));
        } else if (current != wanted) {
            ++outcome.sent;
            outcome.restarts = bar.apply(*restarting, wanted).sent;
            if (!outcome.restarts)
                outcome.differences.append(profileText(QT_TRANSLATE_NOOP("Profile", "the bar refused %1 %2"))
                    .arg(restarting->name).arg(wanted));
        }
    }
    return outcome;
}
