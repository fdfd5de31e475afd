/*
 * Finds the SCSI generic nodes that sit on USB mass-storage interfaces and runs raw SCSI commands
 * on them through SG_IO. deviceNames lists the scsi_generic class in sysfs, keeps names whose
 * sysfs path climbs to an interface of class 08, sorts them by node number and prefixes /dev/.
 * open repeats those checks before handing out an SgDevice that owns the descriptor. Inquiry text,
 * the USB port name and node age come from sysfs or the node without opening it.
 */
#include "platform/linux/linuxmassstorage.h"

#include "platform/linux/errnostatus.h"
#include "platform/linux/linuxsystem.h"

#include <QDebug>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <scsi/sg.h>

namespace {

const QString kScsiGenericClass = QStringLiteral("/sys/class/scsi_generic");

int nodeNumber(const QString& name)
{
    // Only "sg" followed by digits matches, so "sg12" gives 12 while "sg1a" or "sda" give -1, the
    // value every caller refuses.
    static const QRegularExpression sgName(QStringLiteral("^sg(\\d+)$"));
    const QRegularExpressionMatch match = sgName.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Whether the SCSI device sits on a USB mass-storage interface (class 08).
bool onUsbMassStorage(LinuxSystem& system, const QString& sgName)
{
    QString path = system.resolveSysfs(kScsiGenericClass + '/' + sgName + QStringLiteral("/device"));
    // Drops one folder per pass and stops once the path leaves /sys/devices/, so a device under no
    // class-08 interface gives false.
    while (path.startsWith(QLatin1String("/sys/devices/"))) {
        if (system.readSysfsText(path + QStringLiteral("/bInterfaceClass")) == QLatin1String("08"))
            return true;
        path = path.left(path.lastIndexOf('/'));
    }
    return false;
}

// The SCSI host adapter's words for a device that is gone and for a
// command that timed out (the kernel's DID_NO_CONNECT and DID_TIME_OUT).
constexpr unsigned short HostNoConnect = 0x01;
constexpr unsigned short HostTimedOut = 0x03;

// Lowercase hex pairs separated by blanks, for log lines.
QString hex(const std::uint8_t* bytes, int length)
{
    return QByteArray(reinterpret_cast<const char*>(bytes), length).toHex(' ');
}

class SgDevice : public MassStorageDevice {
public:
    SgDevice(LinuxSystem& system, int fd, const QString& node)
        : m_system(system)
        , m_fd(fd)
        , m_node(node)
    {
    }
    // The device owns the descriptor and closes it when destroyed.
    ~SgDevice() override { m_system.closeNode(m_fd); }

    Failure execute(const ScsiCommand& command, std::uint8_t* data, std::uint32_t length) override
    {
        sg_io_hdr_t header;
        std::memset(&header, 0, sizeof header);
        std::uint8_t cdb[16];
        // The header points at this local copy of all 16 CDB bytes; cmd_len says how many are
        // sent.
        std::memcpy(cdb, command.cdb, sizeof cdb);
        std::uint8_t sense[32] = {};
        header.interface_id = 'S';
        header.cmd_len = command.cdbLength;
        header.cmdp = cdb;
        header.mx_sb_len = sizeof sense;
        header.sbp = sense;
        header.dxfer_len = length;
        // With no data, no buffer is passed and the direction is none, whatever the command's
        // direction says.
        header.dxferp = length > 0 ? data : nullptr;
        header.dxfer_direction = length == 0 ? SG_DXFER_NONE
                                 : command.direction == ScsiCommand::Direction::In ? SG_DXFER_FROM_DEV
                                                                                  : SG_DXFER_TO_DEV;
        header.timeout = command.timeoutMs;
        const QString what = QStringLiteral("SCSI command ") + hex(cdb, 2);
        const int result = m_system.ioctl(m_fd, SG_IO, &header);
        if (result < 0) {
            qWarning().noquote() << "scsi:" << m_node << "SG_IO of command" << hex(cdb, 2)
                                 << "failed:" << std::strerror(-result);
            return Failure::of(kindOfErrno(-result), what, m_node, -result);
        }
        // The ioctl can succeed while the command failed; this mask bit says whether the status,
        // host or driver reported a problem.
        if ((header.info & SG_INFO_OK_MASK) != SG_INFO_OK) {
            qWarning().noquote() << "scsi:" << m_node << "command" << hex(cdb, 2) << "failed: status"
                                 << header.status << "host" << header.host_status << "driver"
                                 << header.driver_status << "sense" << hex(sense, header.sb_len_wr);
            // The host adapter's word tells a bar that left or did not
            // answer in time from one that answered with an error.
            if (header.host_status == HostNoConnect)
                return Failure::ofStatus(what, m_node, status::NotConnected);
            if (header.host_status == HostTimedOut)
                return Failure::ofStatus(what, m_node, status::TimedOut);
            return Failure::ofStatus(what, m_node, status::GeneralFailure);
        }
        // A default Failure is what success returns.
        return Failure();
    }

private:
    LinuxSystem& m_system;
    int m_fd;
    QString m_node;
};

// INQUIRY text as the kernel shows it in sysfs, back in its field: padded
// with blanks. The kernel turns a NUL and what follows it into blanks, so an
// empty product identification was one that began with NUL (the boot ROM).
void putInquiryField(std::uint8_t* field, int width, const QString& text, bool emptyIsNul)
{
    // Blank-filled first, then the trimmed text clipped to the width: "ABC" in an 8-byte field
    // becomes "ABC" and five blanks.
    std::memset(field, ' ', width);
    const QByteArray bytes = text.trimmed().toLatin1().left(width);
    std::memcpy(field, bytes.constData(), bytes.size());
    // Only the product field is passed emptyIsNul true below.
    if (bytes.isEmpty() && emptyIsNul)
        field[0] = 0;
}

}  // namespace

QStringList LinuxMassStorage::deviceNames()
{
    // Sorting by node number puts sg10 after sg2, where a string sort would not.
    QStringList names = m_system.listSysfs(kScsiGenericClass);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [this](const QString& name) {
                                   return nodeNumber(name) < 0 || !onUsbMassStorage(m_system, name);
                               }),
                names.end());
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return nodeNumber(a) < nodeNumber(b); });
    for (QString& name : names)
        name.prepend(QStringLiteral("/dev/"));
    return names;
}

Failure LinuxMassStorage::open(const QString& name, std::unique_ptr<MassStorageDevice>& device)
{
    const QString what = QStringLiteral("open for reading and writing");
    device.reset();
    // Refused as NotFound without opening anything unless the part after "/dev/" is an sg name on
    // a USB mass-storage interface.
    if (!name.startsWith(QLatin1String("/dev/")) || nodeNumber(name.mid(5)) < 0 || !onUsbMassStorage(m_system, name.mid(5)))
        return Failure::of(Failure::Kind::NotFound, what + QStringLiteral(": no USB mass-storage node"), name,
                           status::InvalidArgument);
    const int fd = m_system.openNode(name);
    if (fd < 0) {
        {
            QMutexLocker lock(&m_logMutex);
            // Logs only when the errno differs from the last one logged for this node, so repeated
            // EACCES logs once. A successful open clears the entry, so a later failure logs again.
            if (m_loggedOpenErrors.value(name) != -fd) {
                m_loggedOpenErrors.insert(name, -fd);
                qWarning().noquote() << "scsi:" << name << "cannot be opened for reading and writing:"
                                     << std::strerror(-fd) << QStringLiteral("(errno %1)").arg(-fd);
            }
        }
        return Failure::of(kindOfErrno(-fd), what, name, -fd);
    }
    {
        QMutexLocker lock(&m_logMutex);
        m_loggedOpenErrors.remove(name);
    }
    device = std::make_unique<SgDevice>(m_system, fd, name);
    return Failure();
}

bool LinuxMassStorage::storedInquiry(const QString& name, std::uint8_t* data)
{
    if (!name.startsWith(QLatin1String("/dev/")) || nodeNumber(name.mid(5)) < 0)
        return false;
    // mid(4) keeps the slash: "/dev/sg3" gives ".../scsi_generic/sg3/device/".
    const QString device = kScsiGenericClass + name.mid(4) + QStringLiteral("/device/");
    const QString vendor = m_system.readSysfsText(device + QStringLiteral("vendor"));
    // A null vendor means the entry could not be read, and data is left untouched.
    if (vendor.isNull())
        return false;
    // The 36-byte standard INQUIRY layout: vendor at byte 8, product at 16, revision at 32, other
    // bytes zero; data must hold 36 bytes.
    std::memset(data, 0, 36);
    putInquiryField(data + 8, 8, vendor, false);
    putInquiryField(data + 16, 16, m_system.readSysfsText(device + QStringLiteral("model")), true);
    putInquiryField(data + 32, 4, m_system.readSysfsText(device + QStringLiteral("rev")), false);
    return true;
}

QString LinuxMassStorage::usbPort(const QString& name)
{
    if (!name.startsWith(QLatin1String("/dev/")) || nodeNumber(name.mid(5)) < 0)
        return QString();
    // Up from the SCSI device to its USB interface ("1-2.3:1.0"), whose
    // parent is the USB device ("1-2.3").
    static const QRegularExpression usbDevice(QStringLiteral("^\\d+-\\d+(\\.\\d+)*$"));
    QString path = m_system.resolveSysfs(kScsiGenericClass + name.mid(4) + QStringLiteral("/device"));
    while (path.startsWith(QLatin1String("/sys/devices/"))) {
        // The interface folder "1-2.3:1.0" fails the pattern on its colon, and its parent "1-2.3"
        // matches.
        const QString folder = path.section('/', -1);
        if (usbDevice.match(folder).hasMatch())
            return folder;
        path = path.left(path.lastIndexOf('/'));
    }
    return QString();
}

qint64 LinuxMassStorage::nodeAgeMs(const QString& name)
{
    // Names that are not sg nodes give -1 without a system call.
    if (!name.startsWith(QLatin1String("/dev/")) || nodeNumber(name.mid(5)) < 0)
        return -1;
    return m_system.nodeAgeMs(name);
}
