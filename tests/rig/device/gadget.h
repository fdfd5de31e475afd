// The camera on gadgetfs: writes the descriptors to the controller file, then
// answers ep0's setup requests until stopped. Class requests go to
// ControlRequests; the bulk IN endpoint is enabled when the host configures
// the device, and MJPEG frames then flow on it.
#pragma once

#include "control_requests.h"
#include "descriptors.h"
#include "mjpeg_stream.h"

#include <csignal>
#include <string>

struct usb_ctrlrequest;

namespace rig {

class Gadget {
public:
    Gadget(std::string gadgetDir, Branding branding, ControlRequests &requests);
    ~Gadget();

    // Opens the controller file and writes the descriptors; false (logged) on failure.
    bool open();
    // Handles ep0 events until `stop` becomes non-zero.
    void run(const volatile std::sig_atomic_t &stop);

private:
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
