#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A 128-bit interface / property-set identifier in the Windows GUID layout:
// data1..data3 are stored little-endian in the 16-byte form, data4 as is.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    static constexpr std::size_t ByteSize = 16;

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal.
    std::string toString() const;
    // Accepts the braced form in either letter case; nullopt for anything else.
    static std::optional<Guid> fromString(std::string_view text);

    std::array<std::uint8_t, ByteSize> toBytes() const;
    static Guid fromBytes(const std::uint8_t* bytes);

    bool isNull() const { return *this == Guid{}; }
    friend bool operator==(const Guid& a, const Guid& b)
    {
        return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 && a.data4 == b.data4;
    }
    friend bool operator!=(const Guid& a, const Guid& b) { return !(a == b); }
};
