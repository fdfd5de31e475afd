#include "checklist.h"
#include "frame_checks.h"
#include <cstdio>
int main()
{
    rig::Checklist checks;
    rig::checkMjpegFrames(checks, "/dev/video0", 5);
    std::printf("rig-client: %d of %d checks failed\n", checks.failures(), checks.total());
    return checks.failures() ? 1 : 0;
}
