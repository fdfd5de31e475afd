/*
 * Lists the simulated playback devices and keeps their volumes. outputIds rebuilds the list on
 * every call, with the built-in speakers first and then each plugged video bar in the system's
 * device order. The other methods take a position in that list.
 */
#include "platform/sim/simaudiooutput.h"

#include "platform/sim/simsystem.h"

namespace {
constexpr int BuiltInSpeakers = 0;
constexpr int DefaultVolume = 50;
}  // namespace

SimAudioOutputPort::SimAudioOutputPort(const SimSystem& system)
    : m_system(system)
{
}

QList<int> SimAudioOutputPort::outputIds() const
{
    QList<int> ids{BuiltInSpeakers};
    for (const SimSystem::Device& device : m_system.devices())
        if (device.isPlugged() && device.description.kind == SimSystem::DeviceKind::VideoBar) ids.append(device.id);
    return ids;
}

QStringList SimAudioOutputPort::playbackDevices()
{
    QStringList names;
    for (int id : outputIds()) {
        if (id == BuiltInSpeakers)
            names.append(QStringLiteral("Speakers (High Definition Audio Device)"));
        else
            names.append(QStringLiteral("Speakerphone (%1)").arg(m_system.device(id)->description.friendlyName));
    }
    return names;
}

bool SimAudioOutputPort::volume(int device, int& percent)
{
    const QList<int> ids = outputIds();
    if (device < 0 || device >= ids.size()) return false;
    // Volumes are keyed by device id, not position, so a bar keeps its volume when another bar is
    // unplugged; e.g. position 1 holding a never-set bar of id 7 reads 50.
    percent = m_volumes.value(ids[device], DefaultVolume);
    return true;
}

bool SimAudioOutputPort::setVolume(int device, int percent)
{
    const QList<int> ids = outputIds();
    // Percentages outside 0 to 100 are refused and nothing is stored.
    if (device < 0 || device >= ids.size() || percent < 0 || percent > 100) return false;
    m_volumes[ids[device]] = percent;
    return true;
}
