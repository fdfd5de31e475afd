#include "device/speakervolume.h"

#include "platform/audiooutput.h"
#include "platform/platform.h"

#include <QtGlobal>

namespace {

const int kNoLevel = -100;

AudioOutputPort* installedOutputs()
{
    Platform* platform = installedPlatform();
    return platform ? &platform->audioOutputs() : nullptr;
}

}  // namespace

SpeakerVolume::SpeakerVolume(const QString& filter, AudioOutputPort* outputs)
    : m_filter(filter)
    , m_outputs(outputs ? outputs : installedOutputs())
{
}

int SpeakerVolume::getVolume()
{
    if (!m_outputs)
        return kNoLevel;
    const QStringList devices = m_outputs->playbackDevices();
    for (int device = 0; device < devices.size(); ++device) {
        int percent = 0;
        // A plain, case-sensitive substring, as the endpoint names are matched.
        if (devices.at(device).contains(m_filter, Qt::CaseSensitive) && m_outputs->volume(device, percent))
            return qBound(0, percent, 100);
    }
    return kNoLevel;
}

int SpeakerVolume::setVolume(int percent)
{
    if (!m_outputs)
        return -1;
    const int level = qBound(0, percent, 100);
    const QStringList devices = m_outputs->playbackDevices();
    bool matched = false;
    bool allSet = true;
    for (int device = 0; device < devices.size(); ++device) {
        if (!devices.at(device).contains(m_filter, Qt::CaseSensitive))
            continue;
        matched = true;
        allSet = m_outputs->setVolume(device, level) && allSet;
    }
    return matched && allSet ? 0 : -1;
}
