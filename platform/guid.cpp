/*
 * Converts a Guid between its braced text form and its 16-byte layout. Parsing first checks the
 * exact length and the positions of the braces and dashes, then reads each hex field. The byte
 * form stores data1 through data3 least significant byte first and data4 unchanged, so toBytes and
 * fromBytes undo each other.
 */
#include "platform/guid.h"

#include <cstdio>

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // -1 marks a non-hex character, which makes readHex fail.
    return -1;
}

// Reads `digits` hexadecimal characters at `pos`; false on any other character.
bool readHex(std::string_view text, std::size_t pos, int digits, std::uint32_t& value)
{
    // fromString checks for a length of 38 first, so pos + digits stays inside text.
    value = 0;
    for (int i = 0; i < digits; ++i) {
        const int d = hexDigit(text[pos + i]);
        if (d < 0) return false;
        // Each digit shifts in four bits: "1A" gives 0x1, then 0x1A.
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    return true;
}

}  // namespace

std::string Guid::toString() const
{
    // The 38 characters plus the terminating null fill the 39-byte buffer exactly.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(data1), data2, data3, data4[0], data4[1], data4[2], data4[3],
                  data4[4], data4[5], data4[6], data4[7]);
    return text;
}

std::optional<Guid> Guid::fromString(std::string_view text)
{
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-'
        || text[19] != '-' || text[24] != '-')
        return std::nullopt;
    Guid guid;
    std::uint32_t value = 0;
    if (!readHex(text, 1, 8, value)) return std::nullopt;
    guid.data1 = value;
    if (!readHex(text, 10, 4, value)) return std::nullopt;
    guid.data2 = static_cast<std::uint16_t>(value);
    if (!readHex(text, 15, 4, value)) return std::nullopt;
    guid.data3 = static_cast<std::uint16_t>(value);
    // These are the offsets of data4's two-digit pairs: 20 and 22 come before the dash at 24, then
    // six pairs start at 25.
    static constexpr std::size_t data4Positions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!readHex(text, data4Positions[i], 2, value)) return std::nullopt;
        guid.data4[i] = static_cast<std::uint8_t>(value);
    }
    return guid;
}

std::array<std::uint8_t, Guid::ByteSize> Guid::toBytes() const
{
    std::array<std::uint8_t, ByteSize> bytes{};
    // For example, data1 0x12345678 becomes the bytes 78 56 34 12.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(data1 >> (8 * i));
    for (int i = 0; i < 2; ++i) bytes[4 + i] = static_cast<std::uint8_t>(data2 >> (8 * i));
    for (int i = 0; i < 2; ++i) bytes[6 + i] = static_cast<std::uint8_t>(data3 >> (8 * i));
    for (int i = 0; i < 8; ++i) bytes[8 + i] = data4[i];
    return bytes;
}

Guid Guid::fromBytes(const std::uint8_t* bytes)
{
    Guid guid;
    // Reads bytes 3 down to 0, so byte 3 ends up most significant, which reverses toBytes.
    for (int i = 3; i >= 0; --i) guid.data1 = (guid.data1 << 8) | bytes[i];
    guid.data2 = static_cast<std::uint16_t>(bytes[4] | (bytes[5] << 8));
    guid.data3 = static_cast<std::uint16_t>(bytes[6] | (bytes[7] << 8));
    for (int i = 0; i < 8; ++i) guid.data4[i] = bytes[8 + i];
    return guid;
}
