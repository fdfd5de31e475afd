#include "upgrade/scsiprotocol.h"

#include <QByteArray>

#include "app/modelcatalogue.h"

namespace scsi {

void fillInquiryCdb(std::uint8_t* cdb)
{
    const std::uint8_t inquiry[6] = {InquiryOpcode, 0, 0, 0, static_cast<std::uint8_t>(InquiryLength), 0};
    for (int i = 0; i < 6; ++i)
        cdb[i] = inquiry[i];
}

void fillVendorCdb(std::uint8_t* cdb, std::uint8_t opcode, std::uint8_t subCommand, std::uint32_t length)
{
    cdb[0] = opcode;
    cdb[1] = subCommand;
    for (int i = 2; i < 6; ++i)
        cdb[i] = 0;
    for (int i = 0; i < 4; ++i)
        cdb[6 + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
}

InquiryVerdict judgeInquiry(int productFamily, const std::uint8_t* data, std::size_t length)
{
    InquiryVerdict verdict;
    if (data == nullptr || length < InquiryLength)
        return verdict;
    // Bytes 8 and 9 begin the vendor identification; the branding says
    // which letters its boot loaders give.
    const QByteArray vendor(reinterpret_cast<const char*>(data) + 8, 2);
    for (const QString& letters : ModelCatalogue::brandingFor(productFamily).bootLoaderVendors)
        verdict.vendorAccepted = verdict.vendorAccepted || vendor == letters.toLatin1();
    if (!verdict.vendorAccepted)
        return verdict;
    // The product identification (from byte 16) names the boot stage.
    const auto productIs = [data](char a, char b, char c) {
        return data[16] == a && data[17] == b && data[18] == c;
    };
    if (data[16] == 0)
        verdict.state = DeviceStateRom;
    else if (productIs('U', 'P', 'D'))
        verdict.state = DeviceStateUpdater;
    else if (productIs('U', 'B', 'O'))
        verdict.state = DeviceStateUBoot;
    return verdict;
}

}  // namespace scsi
