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
    // The product identification (bytes 16 to 31) names the boot stage: the
    // boot ROM's begins with a NUL, the later stages' are their names, padded
    // with blanks. A product that merely begins with the same letters (a
    // dock's "UPD-C Dock") is no stage.
    if (data[16] == 0) {
        verdict.state = DeviceStateRom;
        return verdict;
    }
    QByteArray product(reinterpret_cast<const char*>(data) + 16, 16);
    while (!product.isEmpty() && (product.endsWith(' ') || product.endsWith('\0')))
        product.chop(1);
    if (product == UpdaterProduct)
        verdict.state = DeviceStateUpdater;
    else if (product == UBootProduct)
        verdict.state = DeviceStateUBoot;
    return verdict;
}

}  // namespace scsi
