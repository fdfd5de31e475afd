#include "platform/linux/linuxmassstorage.h"

#include "platform/linux/errnostatus.h"
#include "platform/linux/linuxsystem.h"
#include "platform/linux/sghelperprotocol.h"

#include <QDebug>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <scsi/sg.h>

namespace {

const QString kScsiGenericClass = QStringLiteral("/sys/class/scsi_generic");
constexpr std::uint8_t VendorOpcode = 0xE8;

int nodeNumber(const QString& name)
{
    static const QRegularExpression sgName(QStringLiteral("^sg(\\d+)$"));
    const QRegularExpressionMatch match = sgName.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Whether the SCSI device sits on a USB mass-storage interface (class 08).
bool onUsbMassStorage(LinuxSystem& system, const QString& sgName)
{
    QString path = system.resolveSysfs(kScsiGenericClass + '/' + sgName + QStringLiteral("/device"));
    while (path.startsWith(QLatin1String("/sys/devices/"))) {
        if (system.readSysfsText(path + QStringLiteral("/bInterfaceClass")) == QLatin1String("08"))
            return true;
        path = path.left(path.lastIndexOf('/'));
    }
    return false;
}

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
    ~SgDevice() override { m_system.closeNode(m_fd); }

    Status execute(const ScsiCommand& command, std::uint8_t* data, std::uint32_t length) override
    {
        if (m_helper)
            return m_helper->execute(command, data, length);
        SgOutcome outcome = sendDirect(command, data, length);
        if (outcome.error == EPERM && command.cdb[0] == VendorOpcode) {
            m_helper = m_system.startSgHelper(m_node);
            if (!m_helper) {
                qCritical().noquote() << "scsi:" << m_node
                                      << "the kernel refused the vendor command: sending it needs CAP_SYS_RAWIO;"
                                         " install oria-sg-helper beside the program with that capability"
                                         " (setcap cap_sys_rawio+ep oria-sg-helper)";
                return status::AccessDenied;
            }
            qInfo().noquote() << "scsi:" << m_node << "vendor commands go through oria-sg-helper";
            return m_helper->execute(command, data, length);
        }
        return outcome.status;
    }

private:
    struct SgOutcome {
        int error = 0;
        Status status = status::Ok;
    };

    SgOutcome sendDirect(const ScsiCommand& command, std::uint8_t* data, std::uint32_t length)
    {
        sg_io_hdr_t header;
        std::memset(&header, 0, sizeof header);
        std::uint8_t cdb[16];
        std::memcpy(cdb, command.cdb, sizeof cdb);
        std::uint8_t sense[32] = {};
        header.interface_id = 'S';
        header.cmd_len = command.cdbLength;
        header.cmdp = cdb;
        header.mx_sb_len = sizeof sense;
        header.sbp = sense;
        header.dxfer_len = length;
        header.dxferp = length > 0 ? data : nullptr;
        header.dxfer_direction = length == 0 ? SG_DXFER_NONE
                                 : command.direction == ScsiCommand::Direction::In ? SG_DXFER_FROM_DEV
                                                                                  : SG_DXFER_TO_DEV;
        header.timeout = command.timeoutMs;
        SgOutcome outcome;
        const int result = m_system.ioctl(m_fd, SG_IO, &header);
        if (result < 0) {
            outcome.error = -result;
            outcome.status = -result == EPERM || -result == EACCES ? status::AccessDenied : statusFromErrno(-result);
            qWarning().noquote() << "scsi:" << m_node << "SG_IO of command" << hex(cdb, 2)
                                 << "failed:" << std::strerror(-result);
            return outcome;
        }
        if ((header.info & SG_INFO_OK_MASK) != SG_INFO_OK) {
            outcome.status = status::GeneralFailure;
            qWarning().noquote() << "scsi:" << m_node << "command" << hex(cdb, 2) << "failed: status"
                                 << header.status << "host" << header.host_status << "driver"
                                 << header.driver_status << "sense" << hex(sense, header.sb_len_wr);
        }
        return outcome;
    }

    LinuxSystem& m_system;
    int m_fd;
    QString m_node;
    std::unique_ptr<MassStorageDevice> m_helper;
};

}  // namespace

QStringList LinuxMassStorage::deviceNames()
{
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

Status LinuxMassStorage::open(const QString& name, std::unique_ptr<MassStorageDevice>& device)
{
    device.reset();
    if (!name.startsWith(QLatin1String("/dev/")) || nodeNumber(name.mid(5)) < 0 || !onUsbMassStorage(m_system, name.mid(5)))
        return status::InvalidArgument;
    const int fd = m_system.openNode(name);
    if (fd < 0)
        return statusFromErrno(-fd);
    device = std::make_unique<SgDevice>(m_system, fd, name);
    return status::Ok;
}
