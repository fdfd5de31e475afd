#pragma once

class AudioOutputPort;
class HotplugPort;
class MassStoragePort;
class MediaSourcePort;
class SetupPort;
class VideoInputPort;

// One implementation of every port: the Linux system or the simulated one.
// The entry point makes it and hands it down (the window, the bars, the
// upgrade's workers and the preview take their ports from it).
class Platform {
public:
    virtual ~Platform() = default;

    virtual VideoInputPort& videoInputs() = 0;
    virtual MediaSourcePort& mediaSources() = 0;
    virtual HotplugPort& hotplug() = 0;
    virtual AudioOutputPort& audioOutputs() = 0;
    // Thread-safe: the upgrade worker and the boot-stage watcher call it.
    virtual MassStoragePort& massStorage() = 0;
    // What `oriactl check` looks at.
    virtual SetupPort& setup() = 0;
};
