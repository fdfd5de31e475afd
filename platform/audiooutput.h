#pragma once

#include <QStringList>

// The system's active playback devices and their master volume in percent.
class AudioOutputPort {
public:
    virtual ~AudioOutputPort() = default;

    // Friendly names of the active playback devices, in the system's order;
    // the position in this list is the device argument below.
    virtual QStringList playbackDevices() = 0;
    // Master volume of one device, 0..100; false when it cannot be read.
    virtual bool volume(int device, int& percent) = 0;
    // Sets the master volume (the caller clamps to 0..100); false on failure.
    virtual bool setVolume(int device, int percent) = 0;
};
