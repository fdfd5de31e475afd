/*
 * Carries out one get or set property call on an extension unit of an open camera as a single UVC
 * control query through uvcvideo. The call's node id picks the unit from the list held since
 * construction. The property set must equal that unit's GUID. The selector and caller's buffer go
 * straight into the query, and ioctlRetryingWhileBusy issues it.
 */
#include "platform/linux/extensionunitcontrol.h"

#include "platform/linux/busyretry.h"
#include "platform/linux/errnostatus.h"

#include <QDebug>

#include <cerrno>
#include <cstring>
#include <linux/usb/video.h>
#include <linux/uvcvideo.h>

ExtensionUnitControl::ExtensionUnitControl(ExtensionUnits units)
    : m_units(std::move(units))
{
}

Status ExtensionUnitControl::property(const KsNodeProperty& property, std::uint8_t* buffer, std::uint32_t length,
                                      std::uint32_t& bytesReturned)
{
    // Zeroed first, so every refusal and failure reports no bytes.
    bytesReturned = 0;
    const bool isSet = property.flags & KsNodeProperty::FlagSet;
    const bool isGet = property.flags & KsNodeProperty::FlagGet;
    const QString context = QStringLiteral("uvc: %1 node %2 selector %3:")
                                .arg(m_units.node->path())
                                .arg(property.nodeId)
                                .arg(property.selector);
    // Exactly one of get and set must be asked for, and the buffer must be non-empty. The length
    // must fit the query's 16-bit size and the selector its 8-bit field, so a length of 65536 is
    // refused rather than truncated to 0.
    if (isSet == isGet || !buffer || length == 0 || length > 0xFFFF || property.selector > 0xFF) {
        qWarning().noquote() << context << "refused: flags" << Qt::hex << property.flags << Qt::dec << "length"
                             << length;
        return statusFromErrno(EINVAL);
    }
    // The node id is the unit's index in descriptor order.
    if (property.nodeId >= std::uint32_t(m_units.units.size())) {
        qWarning().noquote() << context << "refused: no such node";
        return statusFromErrno(EINVAL);
    }
    const ExtensionUnitDescriptor& unit = m_units.units.at(int(property.nodeId));
    // A wrong property set gives ENOENT, not EINVAL, so the caller can tell an unknown set from a
    // malformed call.
    if (property.propertySet != unit.guid) {
        qWarning().noquote() << context << "refused: property set"
                             << QString::fromStdString(property.propertySet.toString()) << "is not the unit's"
                             << QString::fromStdString(unit.guid.toString());
        return statusFromErrno(ENOENT);
    }

    uvc_xu_control_query query;
    std::memset(&query, 0, sizeof query);
    query.unit = unit.unitId;
    query.selector = std::uint8_t(property.selector);
    query.query = isSet ? UVC_SET_CUR : UVC_GET_CUR;
    query.size = std::uint16_t(length);
    query.data = buffer;
    // A negative result is a negated errno, turned back into a Status below.
    const int result = ioctlRetryingWhileBusy(m_units.node->system(), m_units.node->fd(), UVCIOC_CTRL_QUERY, &query);
    if (result < 0) {
        const Status status = statusFromErrno(-result);
        qWarning().noquote() << context << "UVCIOC_CTRL_QUERY unit" << unit.unitId << (isSet ? "SET_CUR" : "GET_CUR")
                             << "failed:" << std::strerror(-result)
                             << QStringLiteral("(status 0x%1)").arg(quint32(status), 8, 16, QLatin1Char('0'));
        return status;
    }
    // A successful GET_CUR reports the whole requested length; a set returns no data.
    bytesReturned = isGet ? length : 0;
    return status::Ok;
}
