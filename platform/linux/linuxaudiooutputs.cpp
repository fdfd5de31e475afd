#include "platform/linux/linuxaudiooutputs.h"

#include "platform/linux/linuxsystem.h"

#include <QtGlobal>

// Percent maps linearly onto the mixer element's raw range: 0 % is its
// minimum, 100 % its maximum, rounded to the nearest step either way, so a
// level set is the level read back. (ALSA's raw steps are what the device
// offers; desktop mixers that show decibels may show another percentage.)
// Computed in 128-bit integers: the span of a 64-bit range times 100 fits,
// and every step of a range wider than a double's mantissa stays exact.
namespace {

using Wide = __int128;

int percentOf(const MixerLevel& level)
{
    const Wide span = Wide(level.maximum) - level.minimum;
    const Wide offset = qBound(Wide(0), Wide(level.value) - level.minimum, span);
    return int((offset * 100 + span / 2) / span);
}

long rawOf(const MixerLevel& level, int percent)
{
    const Wide span = Wide(level.maximum) - level.minimum;
    return long(level.minimum + (span * qBound(0, percent, 100) + 50) / 100);
}

}  // namespace

LinuxAudioOutputs::LinuxAudioOutputs(LinuxSystem& system)
    : m_system(system)
{
}

QStringList LinuxAudioOutputs::playbackDevices()
{
    QStringList names;
    m_cards.clear();
    for (const SoundCard& card : m_system.soundCards()) {
        MixerLevel level;
        if (!m_system.readPlaybackVolume(card.index, &level))
            continue;  // a card with no playback volume: a microphone, a capture card
        names.append(card.name);
        m_cards.append(card.index);
    }
    return names;
}

bool LinuxAudioOutputs::volume(int device, int& percent)
{
    MixerLevel level;
    const int card = cardOf(device);
    if (card < 0 || !m_system.readPlaybackVolume(card, &level) || level.maximum <= level.minimum)
        return false;
    percent = percentOf(level);
    return true;
}

bool LinuxAudioOutputs::setVolume(int device, int percent)
{
    MixerLevel level;
    const int card = cardOf(device);
    if (card < 0 || !m_system.readPlaybackVolume(card, &level) || level.maximum <= level.minimum)
        return false;
    return m_system.writePlaybackVolume(card, rawOf(level, percent));
}

int LinuxAudioOutputs::cardOf(int device) const
{
    return device >= 0 && device < m_cards.size() ? m_cards.at(device) : -1;
}
