/*
 * Finds the bar's speaker among the port's playback devices by plain substring match, then reads
 * or sets its volume in percent, clamped to 0..100.
 */
#include "device/speakervolume.h"

#include "platform/audiooutput.h"

#include <QtGlobal>

namespace {

// Outside 0..100, so getVolume's caller cannot mistake it for a level.
const int kNoLevel = -100;

int clamped(int percent)
{
    // Example: 150 becomes 100 and -5 becomes 0.
    return qBound(SpeakerVolume::kMinimum, percent, SpeakerVolume::kMaximum);
}

}  // namespace

SpeakerVolume::SpeakerVolume(const QString& filter, AudioOutputPort* outputs)
    : m_filter(filter)
    , m_outputs(outputs)
{
}

int SpeakerVolume::getVolume()
{
    if (!m_outputs)
        return kNoLevel;
    const QStringList devices = m_outputs->playbackDevices();
    // Devices are addressed by their position in this list when the port reads or sets a volume.
    for (int device = 0; device < devices.size(); ++device) {
        int percent = 0;
        // A plain, case-sensitive substring, as the endpoint names are matched.
        if (devices.at(device).contains(m_filter, Qt::CaseSensitive) && m_outputs->volume(device, percent))
            return clamped(percent);
    }
    return kNoLevel;
}

int SpeakerVolume::setVolume(int percent)
{
    if (!m_outputs)
        return -1;
    const int level = clamped(percent);
    const QStringList devices = m_outputs->playbackDevices();
    bool matched = false;
    bool allSet = true;
    for (int device = 0; device < devices.size(); ++device) {
        if (!devices.at(device).contains(m_filter, Qt::CaseSensitive))
            continue;
        matched = true;
        // Every matching device is tried even after one fails; the call is placed before && so a
        // false allSet cannot skip it.
        allSet = m_outputs->setVolume(device, level) && allSet;
    }
    return matched && allSet ? 0 : -1;
}
