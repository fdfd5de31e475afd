// rig-uvc-device: the simulated video bar as a USB video-class camera on
// gadgetfs, for the kernel rig's guest. Control requests are answered by the
// simulated bar's device model.
//
// Usage: rig-uvc-device [--family N] [--no-auto-update] [GADGETFS_DIR]   (default /dev/gadget)
// --no-auto-update: GET_INFO without the autoupdate bit, as many real cameras answer.
// SIGUSR1 stalls the video stream (no more frames), SIGUSR2 resumes it;
// SIGHUP unplugs the camera and plugs it back in: it leaves the bus, loses
// power (the bar's settings go back to their power-on state) and is
// enumerated anew; SIGTERM ends the program, which takes the camera off the bus.

#include "control_requests.h"
#include "descriptors.h"
#include "gadget.h"
#include "mjpeg_stream.h"
#include "rig_bar.h"
#include "platform/sim/bar/simbar.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sched.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_replug = 0;

void onStopSignal(int)
{
    g_stop = 1;
}

void onReplugSignal(int)
{
    g_replug = 1;
}

void onStallSignal(int signal)
{
    rig::MjpegStream::setStalled(signal == SIGUSR1);
}

// Returns the signal mask the gadget waits with: the stop and replug
// signals are blocked everywhere else (also in the stream's thread, which
// inherits the mask), so they reach the program only between two events.
sigset_t installSignalHandlers()
{
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    action.sa_handler = onReplugSignal;
    sigaction(SIGHUP, &action, nullptr);
    sigset_t betweenEvents;
    sigemptyset(&betweenEvents);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&betweenEvents, signal);
    sigset_t waitMask;
    sigprocmask(SIG_BLOCK, &betweenEvents, &waitMask);
    // Restarted: a stall must not cut a control reply or a frame short.
    action.sa_handler = onStallSignal;
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
    sigaction(SIGUSR2, &action, nullptr);
    return waitMask;
}

} // namespace

int main(int argc, char **argv)
{
    int family = 1;
    bool autoUpdate = true;
    std::string gadgetDir = "/dev/gadget";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--family") && i + 1 < argc)
            family = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--no-auto-update"))
            autoUpdate = false;
        else
            gadgetDir = argv[i];
    }
    const auto branding = rig::brandingOfFamily(family);
    if (!branding) {
        std::fprintf(stderr, "rig-uvc-device: no bar of product family %d\n", family);
        return 2;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const sigset_t waitMask = installSignalHandlers();

    // gadgetfs loses a control-OUT data stage that arrives before the previous
    // event has been read; running ahead of the host's client prevents that.
    sched_param priority{};
    priority.sched_priority = 50;
    if (sched_setscheduler(0, SCHED_FIFO, &priority) != 0)
        std::perror("rig-uvc-device: real-time priority");

    simbar::SimBar bar;
    bar.setFirmwareVersion(rig::kFirmwareVersion);
    bar.setAudioVersion(rig::kAudioVersion);
    bar.setState84(rig::kState84);
    bar.setEventListener([&bar](simbar::BarEvent event) {
        if (event == simbar::BarEvent::Restart) {
            // The bar restarts (HD mode, factory reset); it stays on the bus
            // here, so the host keeps its device node and sees the new state.
            std::printf("bar: restarted\n");
            bar.attach();
        } else {
            std::printf("bar: left the bus (%s); control requests now stall\n",
                        event == simbar::BarEvent::EnterMassStorage ? "upgrade mode" : "vanished");
        }
    });
    rig::ControlRequests requests(bar, autoUpdate);
    rig::Gadget gadget(gadgetDir, *branding, requests);
    if (!gadget.open())
        return 1;
    const auto powerCycle = [&bar] {
        bar.powerOn();
        std::int32_t zoom = -1;
        bool automatic = false;
        bar.propertyGet(simbar::CameraProperty::Zoom, zoom, automatic);
        std::printf("bar: power cycled, back at its power-on settings (zoom %d)\n", int(zoom));
    };
    gadget.run({g_stop, g_replug, powerCycle}, waitMask);
    std::printf("rig-uvc-device: stopped\n");
    return 0;
}
