/*
 * Keeps the one installed platform in a function-local static; installing again destroys the
 * previous one.
 */
#include "platform/platform.h"

namespace {
std::unique_ptr<Platform>& current()
{
    static std::unique_ptr<Platform> platform;
    return platform;
}
}  // namespace

void installPlatform(std::unique_ptr<Platform> platform)
{
    current() = std::move(platform);
}

Platform* installedPlatform()
{
    return current().get();
}
