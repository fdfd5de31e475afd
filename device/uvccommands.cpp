// The camera command set: one method per command code of the extension unit.
#include "device/uvcextensionunit.h"

#include <QDebug>

namespace {

// Keeps only the low eight bits: 256 is sent as 0 and -1 as 255.
std::uint8_t lowByte(int value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

// Reads two reply bytes, high byte first: bytes 0x01 and 0x02 give 258.
std::uint16_t bigEndian16(const xu::Block& reply, int at)
{
    return static_cast<std::uint16_t>((reply[at] << 8) | reply[at + 1]);
}

}  // namespace

bool UVCExtensionUnit::SetHdr(int on) { return SendCommand(xu::CmdHdr, lowByte(on)); }
bool UVCExtensionUnit::SetAntiFlicker(int frequency) { return SendCommand(xu::CmdAntiFlicker, lowByte(frequency)); }
bool UVCExtensionUnit::SetShut(int shut) { return SendCommand(xu::CmdShut, lowByte(shut)); }
// The full 16 bits go out, and SendCommand puts the low byte before the high byte, so 300 is sent
// as the bytes 44 and 1.
bool UVCExtensionUnit::SetMaxZoom(int hundredths)
{
    return SendCommand(xu::CmdMaxZoom, static_cast<std::uint16_t>(hundredths & 0xFFFF));
}
bool UVCExtensionUnit::SetMirror(int on) { return SendCommand(xu::CmdMirror, lowByte(on)); }
bool UVCExtensionUnit::SavePreset(int preset) { return SendCommand(xu::CmdSavePreset, lowByte(preset)); }
bool UVCExtensionUnit::LoadPreset(int preset) { return SendCommand(xu::CmdLoadPreset, lowByte(preset)); }
bool UVCExtensionUnit::SetHdMode(int on) { return SendCommand(xu::CmdHdMode, lowByte(on)); }
bool UVCExtensionUnit::SetTrackingMode(int mode) { return SendCommand(xu::CmdTrackingMode, lowByte(mode)); }

bool UVCExtensionUnit::SetTrackingEffect(int effect)
{
    qDebug() << "Auto config Effect";
    return SendCommand(xu::CmdTrackingEffect, lowByte(effect));
}

bool UVCExtensionUnit::SetTrackingSpeed(int speed)
{
    qDebug() << "Auto config Speend";
    return SendCommand(xu::CmdTrackingSpeed, lowByte(speed));
}

bool UVCExtensionUnit::SetAgc(int agc) { return SendCommand(xu::CmdAgc, lowByte(agc)); }
bool UVCExtensionUnit::StartAudioUpgrade() { return SendCommand(xu::CmdStartAudioUpgrade); }
bool UVCExtensionUnit::RestoreFactoryDefaults() { return SendCommand(xu::CmdRestoreFactoryDefaults); }

// Each byte query reads only reply byte 2 and converts it to the width of the caller's variable.
template <typename Value>
bool UVCExtensionUnit::queryByte(std::uint8_t code, Value& value)
{
    xu::Block reply;
    if (!QueryCommand(code, reply)) return false;
    value = static_cast<Value>(reply[2]);
    return true;
}

// Each of these queries uses its command code with QueryFlag ORed in.
bool UVCExtensionUnit::QueryHdr(int& value) { return queryByte(xu::CmdHdr | xu::QueryFlag, value); }
bool UVCExtensionUnit::QueryAntiFlicker(int& value) { return queryByte(xu::CmdAntiFlicker | xu::QueryFlag, value); }
// This query uses its code as it stands, without QueryFlag.
bool UVCExtensionUnit::QueryState84(int& value) { return queryByte(xu::QueryState84, value); }
bool UVCExtensionUnit::QueryShut(int& value) { return queryByte(xu::CmdShut | xu::QueryFlag, value); }
bool UVCExtensionUnit::QueryMirror(int& value) { return queryByte(xu::CmdMirror | xu::QueryFlag, value); }
bool UVCExtensionUnit::QueryHdMode(int& value) { return queryByte(xu::CmdHdMode | xu::QueryFlag, value); }
bool UVCExtensionUnit::QueryTrackingMode(int& value)
{
    return queryByte(xu::CmdTrackingMode | xu::QueryFlag, value);
}

// The effect is read into an unsigned, unlike the other byte queries.
bool UVCExtensionUnit::QueryTrackingEffect(unsigned& value)
{
    qDebug() << "Auto query Effect";
    return queryByte(xu::CmdTrackingEffect | xu::QueryFlag, value);
}

bool UVCExtensionUnit::QueryTrackingSpeed(int& value)
{
    qDebug() << "Auto query Speend";
    return queryByte(xu::CmdTrackingSpeed | xu::QueryFlag, value);
}

bool UVCExtensionUnit::QueryAgc(int& value) { return queryByte(xu::CmdAgc | xu::QueryFlag, value); }

bool UVCExtensionUnit::QueryMaxZoom(unsigned short& value)
{
    xu::Block reply;
    if (!QueryCommand(xu::CmdMaxZoom | xu::QueryFlag, reply)) return false;
    // Reads bytes 2 and 3 low byte first, the order in which SetMaxZoom sends them; bytes 44 and 1
    // give 300.
    value = static_cast<unsigned short>(reply[2] | (reply[3] << 8));
    return true;
}

bool UVCExtensionUnit::queryVersion(std::uint8_t code, QString& version)
{
    xu::Block reply;
    if (!QueryCommand(code, reply)) return false;
    // Three big-endian 16-bit fields from bytes 2 to 7 form the text; bytes 0,1,0,2,0,3 give
    // "1.2.3".
    version = QString::asprintf("%d.%d.%d", bigEndian16(reply, 2), bigEndian16(reply, 4), bigEndian16(reply, 6));
    return true;
}

// Both version queries use their own codes directly, without QueryFlag.
bool UVCExtensionUnit::QueryFirmwareVersion(QString& version) { return queryVersion(xu::QueryFirmwareVersion, version); }
bool UVCExtensionUnit::QueryAudioVersion(QString& version) { return queryVersion(xu::QueryAudioVersion, version); }
