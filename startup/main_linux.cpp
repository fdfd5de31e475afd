#include "startup/application.h"
#include "platform/linux/linuxplatform.h"
#include "platform/platform.h"

int main(int argc, char* argv[])
{
    // Made before the application and kept until it has ended: the window
    // and everything holding the platform's nodes go first.
    const std::unique_ptr<Platform> platform = createLinuxPlatform();
    return runApplication(argc, argv, *platform);
}
