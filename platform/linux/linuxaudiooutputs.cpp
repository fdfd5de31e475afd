#include "platform/linux/linuxaudiooutputs.h"

#include "platform/linux/linuxsystem.h"

#include <QtGlobal>

#include <cmath>

// Percent maps linearly onto the mixer element's raw range: 0 % is its
// minimum, 100 % its maximum, rounded to the nearest step either way, so a
// level set is the level read back. (ALSA's raw steps are what the device
// offers; desktop mixers that show decibels may show another percentage.)
namespace {

int percentOf(const MixerLevel& level)
{
    const double span = double(level.maximum) - double(level.minimum);
    return qBound(0, int(std::lround((double(level.value) - double(level.minimum)) * 100.0 / span)), 100);
}

long rawOf(const MixerLevel& level, int percent)
{
    const double span = double(level.maximum) - double(level.minimum);
    return level.minimum + std::lround(span * qBound(0, percent, 100) / 100.0);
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
