// rig-msd-device: the simulated bar's boot loader as a USB mass-storage
// device (bulk-only transport) on FunctionFS, for the rig's guest. The
// kernel's usb-storage binds it and its sg node carries the upgrade's SCSI
// commands; INQUIRY and the vendor commands are answered by the same boot
// loader model as oria-sim's, the block-device commands the kernel's probe
// sends by a small empty medium.
//
// The boot loader walks its stages as the bar's does: the boot ROM runs the
// Updater it was sent in place; the Updater, once it has acknowledged
// "u-boot.bin", leaves the bus and comes back as u-Boot (a new USB device,
// which the kernel enumerates and asks INQUIRY anew); "reset" leaves the bus
// for good (the bar would come back as its camera).
//
// Usage: rig-msd-device --family N --stage rom|updater|uboot --gadget DIR --udc NAME FUNCTIONFS_DIR
// Writes FUNCTIONFS_DIR/../msd.ready once its descriptors are in place; DIR
// is the configfs gadget whose UDC file binds it to NAME.
#include "platform/sim/bar/bootloader.h"

#include <endian.h>
#include <linux/usb/ch9.h>
#include <linux/usb/functionfs.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint32_t Blocks = 2048;
constexpr std::uint32_t BlockSize = 512;
constexpr std::uint32_t MaxTransfer = 1 << 20;
constexpr std::uint32_t CbwSignature = 0x43425355;
constexpr std::uint32_t CswSignature = 0x53425355;

struct Endpoints {
    usb_interface_descriptor interface;
    usb_endpoint_descriptor_no_audio in;
    usb_endpoint_descriptor_no_audio out;
} __attribute__((packed));

struct Descriptors {
    usb_functionfs_descs_head_v2 header;
    __le32 fsCount;
    __le32 hsCount;
    Endpoints fs;
    Endpoints hs;
} __attribute__((packed));

Endpoints endpoints(std::uint16_t packetSize)
{
    Endpoints e{};
    e.interface = {sizeof(usb_interface_descriptor), USB_DT_INTERFACE, 0, 0, 2, 0x08, 0x06, 0x50, 1};
    e.in = {USB_DT_ENDPOINT_SIZE, USB_DT_ENDPOINT, 1 | USB_DIR_IN, USB_ENDPOINT_XFER_BULK, htole16(packetSize), 0};
    e.out = {USB_DT_ENDPOINT_SIZE, USB_DT_ENDPOINT, 2 | USB_DIR_OUT, USB_ENDPOINT_XFER_BULK, htole16(packetSize), 0};
    return e;
}

constexpr char InterfaceName[] = "boot loader";
struct Strings {
    usb_functionfs_strings_head header;
    __le16 language;
    char name[sizeof InterfaceName];
} __attribute__((packed));

// The gadget on the bus or off it: its configfs UDC file.
class Bus {
public:
    Bus(std::string gadget, std::string udc) : m_udcFile(std::move(gadget) + "/UDC"), m_udc(std::move(udc)) {}

    bool attach() { return write(m_udc); }
    bool detach() { return write("\n"); }

private:
    bool write(const std::string& text) const
    {
        const int fd = ::open(m_udcFile.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool written = ::write(fd, text.c_str(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        return written;
    }

    std::string m_udcFile;
    std::string m_udc;
};

class BulkOnlyDevice {
public:
    BulkOnlyDevice(simbar::BootLoader& loader, Bus& bus, int in, int out)
        : m_loader(loader), m_bus(bus), m_in(in), m_out(out), m_data(MaxTransfer)
    {
    }

    void serve()
    {
        std::uint8_t cbw[512];
        for (;;) {
            const ssize_t got = ::read(m_out, cbw, sizeof cbw);
            if (got < 0) {
                if (errno != EINTR)
                    usleep(100000);  // not configured yet, or reset
                continue;
            }
            if (got != 31 || le32toh(word(cbw)) != CbwSignature)
                continue;
            command(cbw);
            // The loader restarts (each listing is one look at the bus).
            if (!m_loader.listed())
                restart();
        }
    }

private:
    // Off the bus, as a restarting bar is; back with the next stage's
    // identity, or never after "reset".
    void restart()
    {
        std::fprintf(stderr, "msd: leaving the bus\n");
        if (!m_bus.detach())
            std::perror("msd: detach");
        usleep(1000000);
        while (!m_loader.listed())
            usleep(200000);
        std::fprintf(stderr, "msd: back on the bus\n");
        if (!m_bus.attach())
            std::perror("msd: attach");
    }

    static std::uint32_t word(const std::uint8_t* at)
    {
        std::uint32_t value;
        std::memcpy(&value, at, 4);
        return value;
    }

    bool send(const std::uint8_t* data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t put = ::write(m_in, data, size);
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return false;
            data += put;
            size -= static_cast<std::size_t>(put);
        }
        return true;
    }

    std::uint32_t receive(std::uint8_t* data, std::uint32_t size)
    {
        std::uint32_t done = 0;
        while (done < size) {
            const ssize_t got = ::read(m_out, data + done, size - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<std::uint32_t>(got);
            if (got % 64)
                break;  // a short packet ends the transfer
        }
        return done;
    }

    void command(const std::uint8_t* cbw)
    {
        const std::uint32_t tag = word(cbw + 4);
        std::uint32_t length = std::min(le32toh(word(cbw + 8)), MaxTransfer);
        const bool in = cbw[12] & 0x80;
        const std::uint8_t cdbLength = cbw[14];
        const std::uint8_t* cdb = cbw + 15;
        std::uint32_t moved = 0;
        bool good;
        if (length > 0 && !in) {
            moved = receive(m_data.data(), length);
            good = execute(cdb, cdbLength, false, moved) >= 0;
        } else {
            std::memset(m_data.data(), 0, length);
            const int produced = execute(cdb, cdbLength, true, length);
            good = produced >= 0;
            moved = good ? std::min<std::uint32_t>(static_cast<std::uint32_t>(produced), length) : 0;
            if (length > 0) {
                // A short answer ends with a short packet, or is padded when
                // its length would not end the transfer.
                const std::uint32_t sent = (moved < length && moved % 64 == 0) ? length : moved;
                if (!send(m_data.data(), sent))
                    return;
                moved = sent;
            }
        }
        std::uint8_t csw[13];
        const std::uint32_t signature = htole32(CswSignature);
        const std::uint32_t residue = htole32(length - std::min(moved, length));
        std::memcpy(csw, &signature, 4);
        std::memcpy(csw + 4, &tag, 4);
        std::memcpy(csw + 8, &residue, 4);
        csw[12] = good ? 0 : 1;
        send(csw, sizeof csw);
    }

    // The bytes produced (data in) or 0, or -1 for a failed command.
    int execute(const std::uint8_t* cdb, std::uint8_t cdbLength, bool in, std::uint32_t length)
    {
        std::uint8_t* data = m_data.data();
        switch (cdb[0]) {
        case 0x12:  // INQUIRY
        case 0xE8: {  // the boot loader's vendor command
            const Status result = m_loader.execute(cdb, cdbLength, in, data, length);
            std::fprintf(stderr, "msd: %02x %02x %u bytes %s: status 0x%08x\n", cdb[0], cdb[1], length,
                         in ? "in" : "out", static_cast<unsigned>(result));
            // Not a hardware error: usb-storage has the midlayer retry those
            // without end. A boot loader gone after "reset" is a medium not
            // present, a refused command an illegal request.
            if (result == status::NotConnected)
                return fail(0x02, 0x3A);  // NOT READY, MEDIUM NOT PRESENT
            if (result != status::Ok)
                return fail(0x05, 0x24);  // ILLEGAL REQUEST, INVALID FIELD IN CDB
            return in ? static_cast<int>(length) : 0;
        }
        case 0x00:  // TEST UNIT READY
        case 0x1B:  // START STOP UNIT
        case 0x1E:  // PREVENT ALLOW MEDIUM REMOVAL
        case 0x35:  // SYNCHRONIZE CACHE
        case 0x2A:  // WRITE(10): the medium keeps nothing
            return 0;
        case 0x03:  // REQUEST SENSE
            std::memset(data, 0, 18);
            data[0] = 0x70;
            data[2] = m_senseKey;
            data[7] = 10;
            data[12] = m_asc;
            m_senseKey = m_asc = 0;
            return 18;
        case 0x25: {  // READ CAPACITY(10)
            const std::uint32_t last = htobe32(Blocks - 1);
            const std::uint32_t size = htobe32(BlockSize);
            std::memcpy(data, &last, 4);
            std::memcpy(data + 4, &size, 4);
            return 8;
        }
        case 0x1A:  // MODE SENSE(6): a header without block descriptors
            data[0] = 3;
            return 4;
        case 0x28:  // READ(10): zeros
            return static_cast<int>(length);
        default:
            return fail(0x05, 0x20);  // ILLEGAL REQUEST, INVALID COMMAND OPERATION CODE
        }
    }

    int fail(std::uint8_t key, std::uint8_t asc)
    {
        m_senseKey = key;
        m_asc = asc;
        return -1;
    }

    simbar::BootLoader& m_loader;
    Bus& m_bus;
    int m_in;
    int m_out;
    std::vector<std::uint8_t> m_data;
    std::uint8_t m_senseKey = 0;
    std::uint8_t m_asc = 0;
};

// Answers the control requests of ep0: Get Max LUN and the BOT reset.
void serveControl(int ep0)
{
    for (;;) {
        usb_functionfs_event events[4];
        const ssize_t got = ::read(ep0, events, sizeof events);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (int i = 0; i < got / static_cast<ssize_t>(sizeof events[0]); ++i) {
            if (events[i].type != FUNCTIONFS_SETUP)
                continue;
            const usb_ctrlrequest& setup = events[i].u.setup;
            if (setup.bRequestType == 0xA1 && setup.bRequest == 0xFE) {
                const std::uint8_t maxLun = 0;
                (void)!::write(ep0, &maxLun, 1);
            } else if (setup.bRequestType & USB_DIR_IN) {
                (void)!::read(ep0, nullptr, 0);  // acknowledged, or stalled
            } else {
                (void)!::read(ep0, nullptr, 0);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    int family = 1;
    simbar::BootStage stage = simbar::BootStage::UBoot;
    std::string gadget;
    std::string udc;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--family" && i + 1 < argc) {
            family = std::atoi(argv[++i]);
        } else if (argument == "--stage" && i + 1 < argc) {
            const std::string name = argv[++i];
            stage = name == "rom" ? simbar::BootStage::Rom
                    : name == "updater" ? simbar::BootStage::Updater
                                        : simbar::BootStage::UBoot;
        } else if (argument == "--gadget" && i + 1 < argc) {
            gadget = argv[++i];
        } else if (argument == "--udc" && i + 1 < argc) {
            udc = argv[++i];
        } else {
            folder = argument;
        }
    }
    if (folder.empty() || gadget.empty() || udc.empty()) {
        std::fprintf(stderr, "usage: rig-msd-device --family N --stage rom|updater|uboot --gadget DIR --udc NAME"
                             " FUNCTIONFS_DIR\n");
        return 2;
    }
    setvbuf(stderr, nullptr, _IOLBF, 0);
    const int ep0 = ::open((folder + "/ep0").c_str(), O_RDWR);
    if (ep0 < 0) {
        std::perror("ep0");
        return 1;
    }
    Descriptors descriptors{};
    descriptors.header = {htole32(FUNCTIONFS_DESCRIPTORS_MAGIC_V2), htole32(sizeof descriptors),
                          htole32(FUNCTIONFS_HAS_FS_DESC | FUNCTIONFS_HAS_HS_DESC)};
    descriptors.fsCount = htole32(3);
    descriptors.hsCount = htole32(3);
    descriptors.fs = endpoints(64);
    descriptors.hs = endpoints(512);
    Strings strings{};
    strings.header = {htole32(FUNCTIONFS_STRINGS_MAGIC), htole32(sizeof strings), htole32(1), htole32(1)};
    strings.language = htole16(0x0409);
    std::memcpy(strings.name, InterfaceName, sizeof InterfaceName);
    if (::write(ep0, &descriptors, sizeof descriptors) != sizeof descriptors
        || ::write(ep0, &strings, sizeof strings) != sizeof strings) {
        std::perror("descriptors");
        return 1;
    }
    const int in = ::open((folder + "/ep1").c_str(), O_RDWR);
    const int out = ::open((folder + "/ep2").c_str(), O_RDWR);
    if (in < 0 || out < 0) {
        std::perror("endpoints");
        return 1;
    }
    simbar::BootLoader loader(family, stage, simbar::VersionTriple{1, 0, 0});
    Bus bus(gadget, udc);
    BulkOnlyDevice device(loader, bus, in, out);
    std::thread bulk([&device] { device.serve(); });
    ::close(::open((folder + "/../msd.ready").c_str(), O_CREAT | O_WRONLY, 0644));
    serveControl(ep0);
    return 1;
}
