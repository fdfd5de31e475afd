#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The video bar's vendor extension-unit protocol, shared by the host side
// (UVCExtensionUnit) and the simulated bar. Plain C++: the USB gadget of the
// test rig builds it too.
namespace xu {

// Control selectors of the extension unit.
enum Selector : std::uint8_t {
    SelectorCommand = 1,       // set: one command block
    SelectorReply = 2,         // get: the reply block of the last command
    SelectorUpgradeEntry = 4,  // set: the fixed upgrade-entry code
    SelectorAudioImage = 6,    // set: one audio-module image packet
    SelectorAudioStatus = 7,   // get: audio-module upgrade status
};

constexpr std::size_t BlockSize = 8;
constexpr std::size_t AudioPacketSize = 32;
constexpr std::size_t AudioPacketDataSize = 24;
constexpr std::uint8_t AudioPacketMarker = 0x31;
constexpr std::uint8_t AudioStatusRequest = 0xB1;
// The largest audio-module image the program sends: the module's images
// are a few hundred KiB, and at 24 bytes a packet a larger one would take
// the bar minutes.
constexpr long long MaxAudioImageSize = 4LL << 20;

using Block = std::array<std::uint8_t, BlockSize>;

// Switches the camera into its mass-storage firmware-upgrade mode.
constexpr Block UpgradeEntryCode{0x3C, 0x91, 0xE4, 0x07, 0xB2, 0x5D, 0x18, 0x6A};

// Command codes; the query of a setting is its code with bit 7 set.
enum Command : std::uint8_t {
    CmdHdr = 0x01,
    CmdAntiFlicker = 0x02,
    CmdShut = 0x07,
    CmdMaxZoom = 0x08,
    CmdMirror = 0x09,
    CmdSavePreset = 0x0A,
    CmdLoadPreset = 0x0B,
    CmdHdMode = 0x0D,
    CmdTrackingMode = 0x10,
    CmdTrackingEffect = 0x11,
    CmdTrackingSpeed = 0x12,
    CmdAgc = 0x20,
    CmdStartAudioUpgrade = 0x30,
    CmdRestoreFactoryDefaults = 0x7F,
    QueryFlag = 0x80,
    QueryFirmwareVersion = 0x80,
    QueryState84 = 0x84,
    QueryAudioVersion = 0xB0,
};

// Audio-module upgrade status (reply byte 2 on selector 7).
constexpr std::uint8_t AudioStatusFinished = 0;
constexpr std::uint8_t AudioStatusLastWorking = 128;  // 1..128: still working, above: failed

}  // namespace xu
