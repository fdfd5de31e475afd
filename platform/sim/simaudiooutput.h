#pragma once

#include "platform/audiooutput.h"

#include <QHash>

class SimSystem;

// The simulated system's playback devices: its own speakers and the
// "Speakerphone" output of every plugged video bar.
class SimAudioOutputPort : public AudioOutputPort {
public:
    explicit SimAudioOutputPort(const SimSystem& system);

    QStringList playbackDevices() override;
    bool volume(int device, int& percent) override;
    bool setVolume(int device, int percent) override;

private:
    // Device ids of the current playback devices; 0 is the built-in speakers.
    QList<int> outputIds() const;

    const SimSystem& m_system;
    QHash<int, int> m_volumes;
};
