/*
 * Linux entry point: installs the Linux platform, then runs the shared application.
 */
#include "app/application.h"
#include "platform/linux/linuxplatform.h"

int main(int argc, char* argv[])
{
    installPlatform(createLinuxPlatform());
    return runApplication(argc, argv);
}
