// The camera on gadgetfs: writes the descriptors to the controller file, then
// answers ep0's setup requests until stopped. Class requests go to
// ControlRequests; the bulk IN endpoint is enabled when the host configures
// the device, and MJPEG frames then flow on it.
#pragma once

#include "control_requests.h"
#include "descriptors.h"
#include "mjpeg_stream.h"

#include <csignal>
#include <functional>
#include <string>

struct usb_ctrlrequest;

namespace rig {

class Gadget {
public:
    Gadget(std::string gadgetDir, Branding branding, ControlRequests &requests);
    ~Gadget();

    // Opens the controller file and writes the descriptors; false (logged) on failure.
    bool open();
    // What ends the event loop or interrupts it, set by signal handlers.
    struct Requests {
        const volatile std::sig_atomic_t &stop;
        volatile std::sig_atomic_t &replug;
        // Run while the camera is off the bus during a replug.
        std::function<void()> whileUnplugged;
    };
    // Handles ep0 events until `stop` becomes non-zero. The signals that set
    // the requests are delivered only while it waits between events (they
    // are blocked in `waitMask`'s complement), so none cuts a control
    // transfer short.
    void run(const Requests &requests, const sigset_t &waitMask);

private:
    // Leaves the bus and comes back as a newly plugged device, which the
    // host enumerates anew, as when the cable is pulled and plugged back in.
    // (dummy_hcd does not come back from the controller's soft_connect: it
    // answers nothing after a "disconnect" and "connect".)
    void replug(const std::function<void()> &whileUnplugged);
    void handleEvents();

    void handleSetup(const usb_ctrlrequest &setup);
    void handleClassRequest(const usb_ctrlrequest &setup);
    bool handleStandardRequest(const usb_ctrlrequest &setup);
    void reply(const std::vector<uint8_t> &data, uint16_t wLength);
    void stall(bool in);
    void acknowledge();

    std::string m_dir;
    Branding m_branding;
    ControlRequests &m_requests;
    MjpegStream m_stream;
    int m_ep0 = -1;
};

} // namespace rig
