// The fake kernel's SCSI generic nodes: sysfs entries of USB mass-storage
// devices and of a SATA disk, and SG_IO answered by a simulated boot loader.
#include "tests/linux/fakekernel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <scsi/sg.h>

namespace {

const QString kPciRoot = QStringLiteral("/sys/devices/pci0000:00");

// What a boot loader's failure looks like to the sg driver's caller.
int completeHeader(sg_io_hdr_t* header, Status result)
{
    if (result == status::NotConnected)
        return -ENODEV;
    if (result == status::AccessDenied)
        return -EPERM;  // a command the node's open mode does not allow
    if (result == status::TimedOut) {
        header->host_status = 0x03;  // DID_TIME_OUT: the command was aborted
        header->info |= SG_INFO_CHECK;
        return 0;
    }
    if (result != status::Ok) {
        header->status = 0x02;  // CHECK CONDITION
        header->masked_status = 0x01;
        header->info |= SG_INFO_CHECK;
        static const unsigned char sense[] = {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x24, 0};
        const unsigned length = std::min<unsigned>(sizeof sense, header->mx_sb_len);
        std::memcpy(header->sbp, sense, length);
        header->sb_len_wr = static_cast<unsigned char>(length);
    }
    return 0;
}

// An INQUIRY field as the kernel shows it in sysfs: a NUL and everything
// after it become blanks.
QByteArray sysfsField(const std::uint8_t* field, int width)
{
    QByteArray text(reinterpret_cast<const char*>(field), width);
    const int nul = text.indexOf('\0');
    if (nul >= 0)
        text.replace(nul, width - nul, QByteArray(width - nul, ' '));
    return text + '\n';
}

}  // namespace

void FakeKernel::plugMassStorage(int sgNumber, std::shared_ptr<simbar::BootLoader> loader, const QString& port)
{
    const QString sgName = QStringLiteral("sg%1").arg(sgNumber);
    const QString interfaceDir = kPciRoot + QStringLiteral("/0000:00:14.0/usb") + port.section('-', 0, 0) + '/' + port
                                 + '/' + port + QStringLiteral(":1.0");
    writeFile(interfaceDir + QStringLiteral("/bInterfaceClass"), "08\n");
    // A boot ROM may enumerate under another USB vendor id than the bar's.
    const QString usbDevice = interfaceDir.section('/', 0, -2);
    writeFile(usbDevice + QStringLiteral("/idVendor"), "1234\n");
    writeFile(usbDevice + QStringLiteral("/idProduct"), "5678\n");
    writeFile(usbDevice + QStringLiteral("/product"), "boot loader\n");
    writeFile(usbDevice + QStringLiteral("/power/control"), "on\n");
    const QString scsiDevice = interfaceDir + QStringLiteral("/host%1/target%1:0:0/%1:0:0:0").arg(sgNumber);
    std::uint8_t inquiry[36];
    loader->storedInquiry(inquiry);
    writeFile(scsiDevice + QStringLiteral("/vendor"), sysfsField(inquiry + 8, 8));
    writeFile(scsiDevice + QStringLiteral("/model"), sysfsField(inquiry + 16, 16));
    const QString sgDir = scsiDevice + QStringLiteral("/scsi_generic/") + sgName;
    writeFile(sgDir + QStringLiteral("/dev"), "21:" + QByteArray::number(sgNumber) + '\n');
    link(sgDir + QStringLiteral("/device"), QStringLiteral("../../../") + scsiDevice.section('/', -1));
    link(QStringLiteral("/sys/class/scsi_generic/") + sgName, QStringLiteral("../../") + sgDir.mid(5));
    Node node;
    node.sysPath = sgDir;
    node.loader = std::move(loader);
    m_nodes.insert(QStringLiteral("/dev/") + sgName, node);
}

void FakeKernel::addScsiDisk(int sgNumber)
{
    const QString sgName = QStringLiteral("sg%1").arg(sgNumber);
    const QString scsiDevice = kPciRoot + QStringLiteral("/0000:00:17.0/ata1/host9/target9:0:0/9:0:0:0");
    writeFile(scsiDevice + QStringLiteral("/vendor"), "ATA     \n");
    const QString sgDir = scsiDevice + QStringLiteral("/scsi_generic/") + sgName;
    link(sgDir + QStringLiteral("/device"), QStringLiteral("../../../9:0:0:0"));
    link(QStringLiteral("/sys/class/scsi_generic/") + sgName, QStringLiteral("../../") + sgDir.mid(5));
    Node node;
    node.sysPath = sgDir;
    m_nodes.insert(QStringLiteral("/dev/") + sgName, node);
}

int FakeKernel::scsiGenericIo(const QString& devNode, const Node& node, void* argument)
{
    auto* header = static_cast<sg_io_hdr_t*>(argument);
    if (header->interface_id != 'S' || header->cmdp == nullptr || header->cmd_len < 6)
        return -EINVAL;
    const QByteArray cdb(reinterpret_cast<const char*>(header->cmdp), header->cmd_len);
    m_sgCommands.append({devNode, cdb, header->dxfer_direction, header->dxfer_len, header->timeout});
    if (!node.loader)
        return -EIO;  // a disk: nothing any test sends it
    const Status result = node.loader->execute(header->cmdp, header->cmd_len,
                                               header->dxfer_direction == SG_DXFER_FROM_DEV,
                                               static_cast<std::uint8_t*>(header->dxferp), header->dxfer_len);
    return completeHeader(header, result);
}
