#pragma once

#include "platform/platform.h"

#include <memory>

class LinuxSystem;

// The ports on the running Linux system (or on any LinuxSystem, for tests).
std::unique_ptr<Platform> createLinuxPlatform(std::unique_ptr<LinuxSystem> system);
std::unique_ptr<Platform> createLinuxPlatform();
