#pragma once

#include <memory>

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

// oriactl's commands find the platform installed process-wide.
// Installs it, replacing (and deleting) any earlier one.
void installPlatform(std::unique_ptr<Platform> platform);
// The installed platform, or null before installPlatform.
Platform* installedPlatform();

// Installs a platform for the life of this object and uninstalls (deletes)
// it at the end: oriactl's entry point (and oria-sim's, for the commands it
// serves) holds one, so that the platform goes when main() returns, after
// everything holding its nodes, and not at some point among the
// process-wide objects destroyed at exit.
class ScopedPlatform {
public:
    explicit ScopedPlatform(std::unique_ptr<Platform> platform) { installPlatform(std::move(platform)); }
    ~ScopedPlatform() { installPlatform(nullptr); }
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;
};
