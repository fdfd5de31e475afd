/*
 * Drives the vendor extension unit through UVCExtensionUnit and records each outcome as a check.
 * checkExtensionUnit opens the unit and reads the versions. It then sets and queries every table
 * setting, and runs presets, audio transfers, a burst of round trips and the factory reset in that
 * order. Only after that does it provoke a refused read. A counter bumped by the unit's reInitUvc
 * signal is shared by these steps so that failed transfers can be counted. checkUpgradeEntry
 * stands apart because a bar in upgrade mode answers no command.
 */
#include "extension_checks.h"

#include "device/camerapropertycache.h"
#include "device/uvcextensionunit.h"
#include "platform/knownguids.h"
#include "rig_bar.h"

#include <QString>

#include <algorithm>
#include <array>

namespace rig {

namespace {

// Pan goes through the wrapper's camera controls; after GetCameraControl the checks read the value
// from g_pan.
constexpr int kPan = 0;  // camera-control property id

// Adapts each typed query (int, unsigned short or unsigned) to one int-returning shape so that all
// settings fit one table; on failure `out` is left untouched.
template <typename Value, bool (UVCExtensionUnit::*Query)(Value &)>
bool queryAsInt(UVCExtensionUnit &unit, int &out)
{
    Value value{};
    if (!(unit.*Query)(value))
        return false;
    out = int(value);
    return true;
}

// One setting of the command table: its set and query methods, a value to
// set that differs from the bar's factory value, and that factory value.
struct SettingCase {
    const char *name;
    bool (UVCExtensionUnit::*set)(int);
    // A plain function pointer, filled with a queryAsInt instantiation, hides the query's native
    // value type.
    bool (*query)(UVCExtensionUnit &, int &);
    int value;
    int factoryValue;
};

std::vector<SettingCase> settingCases()
{
    // Expected factory values come from a default-constructed simbar::BarSettings, so they follow
    // that struct's defaults.
    const simbar::BarSettings factory;
    using U = UVCExtensionUnit;
    // Maximum zoom is queried as unsigned short and tracking effect as unsigned; every other
    // setting is queried as int.
    return {
        {"HDR", &U::SetHdr, &queryAsInt<int, &U::QueryHdr>, 1, factory.hdr},
        {"anti-flicker", &U::SetAntiFlicker, &queryAsInt<int, &U::QueryAntiFlicker>, 2, factory.antiFlicker},
        {"shut", &U::SetShut, &queryAsInt<int, &U::QueryShut>, 1, factory.shut},
        {"maximum zoom", &U::SetMaxZoom, &queryAsInt<unsigned short, &U::QueryMaxZoom>, 400, factory.maxZoom},
        {"mirror", &U::SetMirror, &queryAsInt<int, &U::QueryMirror>, 1, factory.mirror},
        {"HD mode", &U::SetHdMode, &queryAsInt<int, &U::QueryHdMode>, 1, factory.hdMode},
        {"tracking mode", &U::SetTrackingMode, &queryAsInt<int, &U::QueryTrackingMode>, 3, factory.trackingMode},
        {"tracking effect", &U::SetTrackingEffect, &queryAsInt<unsigned, &U::QueryTrackingEffect>, 0,
         factory.trackingEffect},
        {"tracking speed", &U::SetTrackingSpeed, &queryAsInt<int, &U::QueryTrackingSpeed>, 2, factory.trackingSpeed},
        {"audio AGC", &U::SetAgc, &queryAsInt<int, &U::QueryAgc>, 3, factory.agc},
    };
}

// Keeps the -1 placeholder of a failed query out of the check's detail text.
std::string queried(bool ok, int value)
{
    return ok ? std::to_string(value) : std::string("nothing (query failed)");
}

// Each version read must succeed and equal the rig bar's constant; the detail prints both sides.
void checkVersions(Checklist &checks, UVCExtensionUnit &unit)
{
    QString firmware;
    const bool firmwareRead = unit.QueryFirmwareVersion(firmware);
    checks.check("extension unit: QueryFirmwareVersion", firmwareRead && firmware == kFirmwareVersionText,
                 "read " + firmware.toStdString() + ", bar has " + kFirmwareVersionText);
    QString audio;
    const bool audioRead = unit.QueryAudioVersion(audio);
    checks.check("extension unit: QueryAudioVersion", audioRead && audio == kAudioVersionText,
                 "read " + audio.toStdString() + ", bar has " + kAudioVersionText);
    // Starts at -1, and the detail prints it only when the query succeeded.
    int state84 = -1;
    const bool stateRead = unit.QueryState84(state84);
    checks.check("extension unit: QueryState84", stateRead && state84 == kState84,
                 "read " + queried(stateRead, state84) + ", bar has " + std::to_string(kState84));
}

// Without the autoupdate bit uvcvideo keeps serving the pan it last set or
// read: a position the bar took by itself (a preset, the factory reset) does
// not show on Linux, and no read reaches the bar. The checks say so.
void checkPresets(Checklist &checks, UVCExtensionUnit &unit, DShowCameraWrapper &cameras, bool autoUpdate)
{
    const int stored = 30;
    const int elsewhere = -40;
    // The && chain stops at the first failing step, so a failed set, save, move, load or read
    // fails the check through `done` alone.
    const bool done = cameras.SetCameraControl(kPan, stored) && unit.SavePreset(1) &&
                      cameras.SetCameraControl(kPan, elsewhere) && unit.LoadPreset(1) &&
                      cameras.GetCameraControl(kPan);
    // With autoupdate the read should give 30, the stored value; without it the driver still
    // serves -40 from the move.
    const int shown = autoUpdate ? stored : elsewhere;
    checks.check(autoUpdate ? "extension unit: SavePreset 1, move, LoadPreset 1 brings pan back"
                            : "extension unit: SavePreset 1, move, LoadPreset 1: without autoupdate Linux still "
                              "shows the pan it set before the recall",
                 done && g_pan == shown,
                 "pan read " + std::to_string(g_pan) + ", stored at " + std::to_string(stored) + ", moved to "
                     + std::to_string(elsewhere));
}

// gadgetfs can drop a control-OUT request that arrives before the device
// program has read the previous one; the rig pins both sides to one CPU so
// that none is lost. A run of commands shows it.
void checkBackToBackCommands(Checklist &checks, UVCExtensionUnit &unit)
{
    // Modes cycle 0, 1, 2, 3, so each set differs from the previous round and a dropped set shows
    // up as a mismatched query.
    constexpr int kRounds = 200;
    int wrong = 0;
    for (int i = 0; i < kRounds; ++i) {
        const int mode = i % 4;
        int value = -1;
        if (!unit.SetTrackingMode(mode) || !unit.QueryTrackingMode(value) || value != mode)
            ++wrong;
    }
    checks.check("extension unit: " + std::to_string(kRounds) + " back-to-back set-then-query round trips",
                 wrong == 0, std::to_string(wrong) + " lost or wrong");
}

void checkFactoryReset(Checklist &checks, UVCExtensionUnit &unit, DShowCameraWrapper &cameras,
                       const std::vector<SettingCase> &settings, bool autoUpdate)
{
    // Pan is read before the reset because, without autoupdate, that is the value Linux keeps
    // showing afterwards.
    const bool panKnown = cameras.GetCameraControl(kPan);
    const int panBefore = g_pan;
    // If the reset command itself fails, none of the factory-value checks run.
    if (!checks.check("extension unit: RestoreFactoryDefaults", unit.RestoreFactoryDefaults()))
        return;
    // The set-then-query loop earlier moved each setting to its table value, so reading the
    // factory value back shows that the reset acted.
    for (const SettingCase &s : settings) {
        int value = -1;
        const bool read = s.query(unit, value);
        checks.check(std::string("extension unit: ") + s.name + " back to its factory value",
                     read && value == s.factoryValue,
                     "read " + queried(read, value) + ", factory " + std::to_string(s.factoryValue));
    }
    const bool panRead = cameras.GetCameraControl(kPan);
    // With autoupdate the reset's centred pan, 0, should show; without it the driver serves
    // panBefore.
    const int shown = autoUpdate ? 0 : panBefore;
    checks.check(autoUpdate ? "extension unit: the factory reset centres pan"
                            : "extension unit: the factory reset centres pan, which without autoupdate Linux does "
                              "not show (it shows the pan from before)",
                 panKnown && panRead && g_pan == shown,
                 "pan read " + std::to_string(g_pan) + ", before the reset " + std::to_string(panBefore));
}

// The command selector takes blocks and has nothing to read: the bar stalls a
// read there. The refusal has to come back through the kernel as a failure,
// and the unit has to answer again afterwards.
void checkRefusedRequest(Checklist &checks, UVCExtensionUnit &unit, const int &failedTransfers)
{
    // The counter is held by reference, so increments made by the signal handler during the
    // transfer are visible here; `before` is the baseline.
    const int before = failedTransfers;
    xu::Block block{};
    std::uint32_t returned = 0;
    // A GET on the command selector, which the bar stalls: the call must fail and reInitUvc must
    // fire exactly once.
    const Status result = unit.SetGetExtensionUnit(knownguids::ExtensionUnitPropertySet, xu::SelectorCommand,
                                                   KsNodeProperty::FlagGet | KsNodeProperty::FlagTopology,
                                                   block.data(), std::uint32_t(block.size()), returned);
    checks.check("extension unit: a read the bar refuses fails and raises reInitUvc once",
                 result != status::Ok && failedTransfers - before == 1,
                 QStringLiteral("status 0x%1, %2 reInitUvc signals")
                     .arg(quint32(result), 8, 16, QLatin1Char('0'))
                     .arg(failedTransfers - before)
                     .toStdString());
    // A firmware query afterwards shows that the unit recovered from the stall.
    QString version;
    checks.check("extension unit: the bar answers again after a refusal",
                 unit.QueryFirmwareVersion(version) && version == kFirmwareVersionText, version.toStdString());
}

// A raw extension-unit transfer on `selector`, with `direction` being the set or get flag; the
// returned byte count is discarded.
Status transfer(UVCExtensionUnit &unit, xu::Selector selector, std::uint32_t direction, std::uint8_t *data,
                std::size_t length)
{
    std::uint32_t returned = 0;
    return unit.SetGetExtensionUnit(knownguids::ExtensionUnitPropertySet, selector,
                                    direction | KsNodeProperty::FlagTopology, data, std::uint32_t(length), returned);
}

// The audio module's transfers, 32-byte image packets on selector 6 and
// status reads on selector 7: a small image goes in after StartAudioUpgrade
// and the module reports it finished. (The upgrade's own procedure, with its
// waits and limits, is the program's; this is only the transport.)
void checkAudioModuleTransfers(Checklist &checks, UVCExtensionUnit &unit)
{
    // Fills the image with i*7 truncated to a byte, so its content is known and varied; for
    // example, byte 40 is 280 mod 256 = 24.
    std::vector<std::uint8_t> image(50);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = std::uint8_t(i * 7);
    // If StartAudioUpgrade fails, `sent` is false and neither the packet loop nor the status
    // polling runs.
    bool sent = unit.StartAudioUpgrade();
    // The packet after the last data is the empty one that ends the image.
    for (std::size_t offset = 0; sent;) {
        // `count` reaches 0 once `offset` equals the image size, which produces the terminating
        // empty packet.
        const std::size_t count = std::min(xu::AudioPacketDataSize, image.size() - offset);
        std::array<std::uint8_t, xu::AudioPacketSize> packet{};
        // As built here, a packet holds the marker in byte 0, the data length in byte 1, a
        // little-endian offset in bytes 4 to 7 and the data from byte 8.
        packet[0] = xu::AudioPacketMarker;
        packet[1] = std::uint8_t(count);
        // The offset is written only into packets that carry data, so the terminating packet
        // leaves bytes 4 to 7 at zero.
        for (int b = 0; b < 4 && count > 0; ++b)
            packet[4 + b] = std::uint8_t(offset >> (8 * b));
        std::copy_n(image.begin() + offset, count, packet.begin() + 8);
        // A failed transfer clears `sent`, which ends the loop, so no packet follows a lost one.
        sent = transfer(unit, xu::SelectorAudioImage, KsNodeProperty::FlagSet, packet.data(), packet.size()) ==
               status::Ok;
        if (count == 0)
            break;
        offset += count;
    }
    int polls = 0;
    int audioStatus = -1;
    // Polls at most 20 times, while nothing has been read yet or the status lies in the working
    // range 1 to AudioStatusLastWorking; any other status, or a failed read, stops the polling.
    while (sent && polls < 20 && (audioStatus < 0 || (audioStatus >= 1 && audioStatus <= xu::AudioStatusLastWorking))) {
        // The block's first byte carries the status request, and the module's status is read back
        // from byte 2.
        xu::Block block{xu::AudioStatusRequest};
        ++polls;
        if (transfer(unit, xu::SelectorAudioStatus, KsNodeProperty::FlagGet, block.data(), block.size()) != status::Ok)
            break;
        audioStatus = block[2];
    }
    checks.check("extension unit: an audio image in 32-byte packets, then the module's status",
                 sent && audioStatus == xu::AudioStatusFinished,
                 std::string(sent ? "sent" : "not sent") + ", status " + std::to_string(audioStatus) + " after " +
                     std::to_string(polls) + " reads");
}

} // namespace

void checkExtensionUnit(Checklist &checks, MediaSourcePort &sources, DShowCameraWrapper &cameras,
                        const CameraEntry &bar, bool autoUpdate)
{
    UVCExtensionUnit unit(sources);
    // Counts reInitUvc emissions, which these checks take as the sign of a failed transfer; the
    // lambda captures this local by reference, as does the unit's connection, and both end with
    // this function.
    int failedTransfers = 0;
    QObject::connect(&unit, &UVCExtensionUnit::reInitUvc, [&failedTransfers] { ++failedTransfers; });
    if (!checks.check("extension unit: the bar's media source opens", unit.InitVideoDevice(bar.id, bar.name)))
        return;

    // Versions come first, while every setting still holds the bar's own values.
    checkVersions(checks, unit);
    const std::vector<SettingCase> settings = settingCases();
    // Each setting is set to its table value and read back; these non-factory values are what the
    // factory reset later has to undo.
    for (const SettingCase &s : settings) {
        const bool set = (unit.*s.set)(s.value);
        int value = -1;
        const bool read = s.query(unit, value);
        checks.check(std::string("extension unit: ") + s.name + " set then queried", set && read && value == s.value,
                     "set " + std::to_string(s.value) + (set ? "" : " (failed)") + ", read " + queried(read, value));
    }
    checkPresets(checks, unit, cameras, autoUpdate);
    checkAudioModuleTransfers(checks, unit);
    checkBackToBackCommands(checks, unit);
    checkFactoryReset(checks, unit, cameras, settings, autoUpdate);
    // Runs before checkRefusedRequest, whose deliberate stall raises the signal once.
    checks.check("extension unit: no transfer failed", failedTransfers == 0,
                 std::to_string(failedTransfers) + " reInitUvc signals");
    checkRefusedRequest(checks, unit, failedTransfers);
    unit.Release();
}

void checkUpgradeEntry(Checklist &checks, MediaSourcePort &sources, const CameraEntry &bar)
{
    UVCExtensionUnit unit(sources);
    if (!checks.check("upgrade entry: the bar's media source opens", unit.InitVideoDevice(bar.id, bar.name)))
        return;
    checks.check("upgrade entry: EnterUpgradeMode", unit.EnterUpgradeMode());
    QString version;
    // A failed firmware query is the expected result here; any version still read appears in the
    // detail.
    checks.check("upgrade entry: the bar no longer answers commands", !unit.QueryFirmwareVersion(version),
                 version.isEmpty() ? std::string() : "still reports " + version.toStdString());
    unit.Release();
}

} // namespace rig
