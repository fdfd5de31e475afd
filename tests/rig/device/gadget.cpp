/*
 * Runs the emulated camera on gadgetfs. open() finds the controller file and writes both
 * configuration descriptors and the device descriptor in one block; run() then waits on ep0 for
 * events. Setup events go either to ControlRequests, for class requests to an interface, or to the
 * few standard requests answered here; anything else is stalled. A SET_CONFIGURATION of 1 starts
 * the MJPEG stream on the bulk endpoint file, and a committed streaming control restarts its
 * frame. replug() closes and reopens the controller file to leave and rejoin the bus.
 */
#include "gadget.h"

#include "uvc_layout.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <linux/usb/ch9.h>
#include <linux/usb/gadgetfs.h>
#include <poll.h>
#include <unistd.h>

namespace rig {

namespace {

const char *requestName(uint8_t request)
{
    switch (request) {
    case kSetCur: return "SET_CUR";
    case kGetCur: return "GET_CUR";
    case kGetMin: return "GET_MIN";
    case kGetMax: return "GET_MAX";
    case kGetRes: return "GET_RES";
    case kGetLen: return "GET_LEN";
    case kGetInfo: return "GET_INFO";
    case kGetDef: return "GET_DEF";
    default: return "?";
    }
}

// Each byte becomes a space and two hex digits, and the 4-byte buffer holds those three characters
// plus the terminator.
std::string hex(const std::vector<uint8_t> &bytes)
{
    std::string out;
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, " %02x", v);
        out += b;
    }
    return out;
}

// The controller file is the one entry of the gadgetfs folder that is not an endpoint.
std::string findControllerFile(const std::string &dir)
{
    std::string path;
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *e = readdir(d))
            if (e->d_name[0] != '.' && std::strncmp(e->d_name, "ep", 2) != 0)
                path = dir + "/" + e->d_name;
        closedir(d);
    }
    return path;
}

// Off the bus about as long as a person takes to plug the cable back in.
constexpr useconds_t kUnpluggedMicroseconds = 1000000;

} // namespace

Gadget::Gadget(std::string gadgetDir, Branding branding, ControlRequests &requests)
    : m_dir(std::move(gadgetDir)), m_branding(std::move(branding)), m_requests(requests)
{
}

Gadget::~Gadget()
{
    // The endpoint first: while its write is pending, unbinding the gadget waits.
    m_stream.stop();
    if (m_ep0 >= 0)
        close(m_ep0);
}

bool Gadget::open()
{
    const std::string controller = findControllerFile(m_dir);
    if (controller.empty()) {
        std::printf("gadget: no controller file in %s (is gadgetfs mounted, dummy_hcd loaded?)\n", m_dir.c_str());
        return false;
    }
    m_ep0 = ::open(controller.c_str(), O_RDWR);
    if (m_ep0 < 0) {
        std::printf("gadget: open %s: %s\n", controller.c_str(), std::strerror(errno));
        return false;
    }
    // Tag 0, full-speed configuration, high-speed configuration, device descriptor.
    std::vector<uint8_t> all = {0, 0, 0, 0};
    for (const auto &part : {configurationDescriptor(false), configurationDescriptor(true),
                             deviceDescriptor(m_branding)})
        all.insert(all.end(), part.begin(), part.end());
    // The whole block has to go in one write; a short write counts as failure.
    if (write(m_ep0, all.data(), all.size()) != ssize_t(all.size())) {
        std::printf("gadget: descriptors to %s: %s\n", controller.c_str(), std::strerror(errno));
        return false;
    }
    std::printf("gadget: %04x:%04x \"%s\" on %s\n", m_branding.vendorId, m_branding.productId,
                m_branding.product.c_str(), controller.c_str());
    return true;
}

void Gadget::run(const Requests &requests, const sigset_t &waitMask)
{
    while (!requests.stop) {
        pollfd ep0{m_ep0, POLLIN, 0};
        // ppoll applies waitMask only during the wait, so the signals that set stop or replug
        // arrive here and end it with EINTR.
        const int ready = ppoll(&ep0, 1, nullptr, &waitMask);
        if (ready < 0 && errno != EINTR) {
            std::printf("gadget: ep0 poll: %s\n", std::strerror(errno));
            usleep(10000);
        }
        // A replug request is served before pending events; stop is checked again so that a
        // shutdown skips the unplugged pause.
        if (requests.replug && !requests.stop) {
            requests.replug = 0;
            replug(requests.whileUnplugged);
        } else if (ready > 0) {
            handleEvents();
        }
        std::fflush(stdout);
    }
}

void Gadget::handleEvents()
{
    usb_gadgetfs_event events[8];
    // Up to eight events per read; a partial trailing event is dropped by the integer division.
    const ssize_t n = read(m_ep0, events, sizeof events);
    if (n < 0) {
        std::printf("gadget: ep0 event read: %s\n", std::strerror(errno));
        usleep(10000);
        return;
    }
    for (size_t i = 0; i < size_t(n) / sizeof events[0]; ++i) {
        switch (events[i].type) {
        case GADGETFS_SETUP: handleSetup(events[i].u.setup); break;
        case GADGETFS_CONNECT: std::printf("gadget: connected, speed %d\n", events[i].u.speed); break;
        case GADGETFS_DISCONNECT: std::printf("gadget: disconnected\n"); break;
        default: break;
        }
    }
}

void Gadget::replug(const std::function<void()> &whileUnplugged)
{
    // Closing the controller file unbinds the gadget: the host sees the
    // device go. The endpoint is closed first (see MjpegStream::stop()).
    std::printf("gadget: replug: leaving the bus\n");
    std::fflush(stdout);
    m_stream.stop();
    close(m_ep0);
    m_ep0 = -1;
    usleep(kUnpluggedMicroseconds);
    whileUnplugged();
    if (open())
        std::printf("gadget: replug: back on the bus\n");
}

void Gadget::handleSetup(const usb_ctrlrequest &setup)
{
    // Class requests aimed at an interface go to the control handlers; a standard request that
    // handleStandardRequest refuses falls through to the stall.
    const uint8_t type = setup.bRequestType & USB_TYPE_MASK;
    if (type == USB_TYPE_CLASS && (setup.bRequestType & USB_RECIP_MASK) == USB_RECIP_INTERFACE) {
        handleClassRequest(setup);
        return;
    }
    if (type == USB_TYPE_STANDARD && handleStandardRequest(setup))
        return;
    std::printf("gadget: request %02x/%02x value %04x index %04x not handled\n", setup.bRequestType,
                setup.bRequest, setup.wValue, setup.wIndex);
    stall(setup.bRequestType & USB_DIR_IN);
}

void Gadget::handleClassRequest(const usb_ctrlrequest &setup)
{
    // wIndex carries the interface number in its low byte and the entity id in its high byte;
    // wValue's high byte is the control selector.
    const ControlAddress address{uint8_t(setup.wIndex), uint8_t(setup.wIndex >> 8), uint8_t(setup.wValue >> 8)};
    if (setup.bRequestType & USB_DIR_IN) {
        const auto answer = m_requests.get(setup.bRequest, address);
        std::printf("control: %s unit %u selector %u ->%s\n", requestName(setup.bRequest), address.entity,
                    address.selector, answer ? hex(*answer).c_str() : " stall");
        if (answer)
            reply(*answer, setup.wLength);
        else
            stall(true);
        return;
    }
    // The data stage has to be read before the request can be judged, and once
    // read gadgetfs has acknowledged it; a refused set is then only logged and
    // reported through the request error code control.
    std::vector<uint8_t> data(setup.wLength);
    // With a data stage, reading the data completes the transfer; without one, the status stage is
    // acknowledged here.
    if (!data.empty()) {
        const ssize_t n = read(m_ep0, data.data(), data.size());
        if (n < 0) {
            std::printf("control: %s unit %u selector %u: data stage: %s\n", requestName(setup.bRequest),
                        address.entity, address.selector, std::strerror(errno));
            return;
        }
        data.resize(size_t(n));
    } else {
        acknowledge();
    }
    const bool done = m_requests.set(setup.bRequest, address, data);
    // Only a successful SET_CUR of the commit control on the streaming interface, entity 0,
    // restarts the current frame.
    if (done && setup.bRequest == kSetCur && address.interfaceNumber == kStreamingInterface &&
        address.entity == 0 && address.selector == kVsCommit)
        m_stream.restartFrame();
    std::printf("control: %s unit %u selector %u <-%s%s\n", requestName(setup.bRequest), address.entity,
                address.selector, hex(data).c_str(), done ? "" : " (refused)");
}

bool Gadget::handleStandardRequest(const usb_ctrlrequest &setup)
{
    switch (setup.bRequest) {
    case USB_REQ_SET_CONFIGURATION:
        // Any other configuration value is only acknowledged.
        if (setup.wValue == 1)
            m_stream.start(m_dir + "/ep1in-bulk");
        acknowledge();
        return true;
    case USB_REQ_SET_INTERFACE:
        acknowledge();
        return true;
    case USB_REQ_GET_INTERFACE:
        // Alternate setting 0 is the only one the descriptors declare.
        reply({0}, setup.wLength);
        return true;
    case USB_REQ_GET_DESCRIPTOR:
        // Only string descriptors are served here; other descriptor types return false and get
        // stalled.
        if ((setup.wValue >> 8) == USB_DT_STRING) {
            if (const auto s = stringDescriptor(m_branding, uint8_t(setup.wValue))) {
                reply(*s, setup.wLength);
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}

void Gadget::reply(const std::vector<uint8_t> &data, uint16_t wLength)
{
    // Sends at most wLength bytes: a 20-byte string asked for with wLength 2 sends only its first
    // two bytes.
    const size_t n = data.size() < wLength ? data.size() : wLength;
    if (write(m_ep0, data.data(), n) < 0)
        std::printf("gadget: reply: %s\n", std::strerror(errno));
}

// gadgetfs stalls ep0 when the program moves data against the request's direction.
void Gadget::stall(bool in)
{
    // A zero-length transfer in the direction opposite to the request's; the result is discarded.
    uint8_t none = 0;
    if (in)
        (void)!read(m_ep0, &none, 0);
    else
        (void)!write(m_ep0, &none, 0);
}

void Gadget::acknowledge()
{
    // A zero-length read completes the status stage of a request that has no data stage.
    uint8_t none = 0;
    if (read(m_ep0, &none, 0) < 0)
        std::printf("gadget: status stage: %s\n", std::strerror(errno));
}

} // namespace rig
