#pragma once

#include "platform/audiooutput.h"

#include <QVector>

class LinuxSystem;

// Playback devices on Linux: the ALSA sound cards and the volume of each
// card's main playback element.
class LinuxAudioOutputs : public AudioOutputPort {
public:
    explicit LinuxAudioOutputs(LinuxSystem& system);

    QStringList playbackDevices() override;
    bool volume(int device, int& percent) override;
    bool setVolume(int device, int percent) override;

private:
    int cardOf(int device) const;

    LinuxSystem& m_system;
    QVector<int> m_cards;  // ALSA card number of each listed device
};
