#include "startup/application.h"
#include "platform/linux/linuxplatform.h"

int main(int argc, char* argv[])
{
    const ScopedPlatform platform(createLinuxPlatform());
    return runApplication(argc, argv);
}
