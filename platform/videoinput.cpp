/*
 * Encodes and decodes the 40-byte property transfer by hand, each integer little-endian at a fixed
 * offset after the 16-byte GUID, and gives CaptureFilter its default of reporting no changes.
 */
#include "platform/videoinput.h"

#include "platform/propertychanges.h"

namespace {

void putU32(VideoPropertyTransfer::Bytes& bytes, std::size_t at, std::uint32_t value)
{
    // Least significant byte first; for example, 0x01020304 written at 16 puts 04 03 02 01 into
    // bytes 16 to 19.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t getU32(const VideoPropertyTransfer::Bytes& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    // Reads from the highest byte down, so the byte shifted in last ends up lowest.
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[at + i];
    return value;
}

}  // namespace

VideoPropertyTransfer::Bytes VideoPropertyTransfer::encode() const
{
    Bytes bytes{};
    const auto set = propertySet.toBytes();
    std::copy(set.begin(), set.end(), bytes.begin());
    putU32(bytes, 16, id);
    putU32(bytes, 20, type);
    putU32(bytes, 24, static_cast<std::uint32_t>(value));
    putU32(bytes, 28, flags);
    putU32(bytes, 32, capabilities);
    putU32(bytes, 36, reserved);
    return bytes;
}

VideoPropertyTransfer VideoPropertyTransfer::decode(const Bytes& bytes)
{
    VideoPropertyTransfer transfer;
    // The property-set GUID occupies the first 16 bytes, matching encode's copy.
    transfer.propertySet = Guid::fromBytes(bytes.data());
    transfer.id = getU32(bytes, 16);
    transfer.type = getU32(bytes, 20);
    // The value travels as its raw 32-bit pattern, so -1 is stored as 0xFFFFFFFF and decodes back
    // to -1.
    transfer.value = static_cast<std::int32_t>(getU32(bytes, 24));
    transfer.flags = getU32(bytes, 28);
    transfer.capabilities = getU32(bytes, 32);
    transfer.reserved = getU32(bytes, 36);
    return transfer;
}

std::unique_ptr<PropertyChangeWatch> CaptureFilter::watchChanges()
{
    return nullptr;
}
