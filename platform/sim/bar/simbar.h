#pragma once

#include "platform/extensionunitprotocol.h"
#include "platform/sim/bar/audiomodule.h"
#include "platform/sim/bar/cameraproperties.h"
#include "platform/sim/bar/faultplan.h"
#include "platform/status.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <optional>
#include <utility>
#include <vector>

namespace simbar {

struct VersionTriple {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t patch = 0;
};

// The vendor settings the extension unit sets and queries.
struct BarSettings {
    std::uint8_t hdr = 0;
    std::uint8_t antiFlicker = 1;  // 1 = 50 Hz, 2 = 60 Hz
    std::uint8_t shut = 0;
    std::uint16_t maxZoom = 500;   // hundredths
    std::uint8_t mirror = 0;
    std::uint8_t hdMode = 0;
    std::uint8_t trackingMode = 0;
    std::uint8_t trackingEffect = 1;
    std::uint8_t trackingSpeed = 1;
    std::uint8_t agc = 1;
};

struct Preset {
    bool stored = false;
    std::int32_t pan = 0;
    std::int32_t tilt = 0;
    std::int32_t zoom = 100;
};

// What the bar does to its presence on the bus. The bar stops answering
// (every transfer fails with status::NotConnected) before it reports one of
// these; whoever holds it brings it back with attach().
enum class BarEvent {
    Restart,           // HD mode or factory reset: drops off and comes back
    EnterMassStorage,  // selector 4: comes back as the boot loader's mass-storage device
    Vanish,            // gone in the middle of an exchange (a fault)
};

// One simulated video bar: the device side of the extension-unit protocol
// and of the standard camera properties. Plain C++, thread-safe; the sim
// ports and the test rig's USB gadget both call it. Its fault plan arms
// faults for the transfers to come (extension unit and properties).
class SimBar : public FaultPlan {
public:
    using EventListener = std::function<void(BarEvent)>;
    // A standard property took a new value: the value stored, its automatic
    // mode and who set it (`origin` as given to propertySet).
    using PropertyListener =
        std::function<void(CameraProperty property, std::int32_t value, bool automatic, const void* origin)>;

    explicit SimBar(bool hasExtensionUnit = true);

    bool hasExtensionUnit() const { return m_hasExtensionUnit; }

    // Extension-unit controls, as SET_CUR / GET_CUR of `selector`.
    Status xuSet(std::uint8_t selector, const std::uint8_t* data, std::size_t length);
    Status xuGet(std::uint8_t selector, std::uint8_t* data, std::size_t length);

    // Standard camera-terminal and processing-unit controls.
    Status propertyRange(CameraProperty property, PropertyRange& range);
    Status propertyGet(CameraProperty property, std::int32_t& value, bool& automatic);
    // Stores the value clamped into the property's range and tells the
    // property listeners, with `origin` (the caller's handle, or null).
    Status propertySet(CameraProperty property, std::int32_t value, bool automatic, const void* origin = nullptr);
    // Listeners are called on the setting thread, outside the bar's lock.
    int addPropertyListener(PropertyListener listener);
    void removePropertyListener(int id);

    // Presence on the bus.
    void attach();
    void detach();
    // Power comes back (plugged in again, the computer woke up): what the bar
    // keeps only while powered (position, colours, tracking, mirror,
    // anti-flicker, HDR) is back at its power-on state; HD mode, the maximum
    // zoom, the presets and the firmware stay.
    void powerOn();
    bool isAttached() const;
    void setEventListener(EventListener listener);

    // Configuration and inspection (simulator controls and tests).
    void setFirmwareVersion(VersionTriple version);
    VersionTriple firmwareVersion() const;
    void setAudioVersion(VersionTriple version);
    void setState84(std::uint8_t value);
    BarSettings settings() const;
    std::int32_t propertyValue(CameraProperty property) const;
    void setAudioUpgradeOutcome(bool succeeds, int workingPolls);
    bool audioUpgradeSucceeds() const;
    int audioUpgradeWorkingPolls() const;
    std::size_t receivedAudioImageSize() const;
    // A stalled bar keeps answering commands but sends no video frames.
    void setVideoStalled(bool stalled);
    bool videoStalled() const;
    // Another program streams from the bar (empty: none): a preview's open
    // then fails as the driver's EBUSY does.
    void setStreamHolder(const std::string& program);
    std::string streamHolder() const;

private:
    using Event = std::optional<BarEvent>;

    // Runs one transfer under the lock (presence check, armed faults, then
    // `work`) and reports a resulting event once the lock is released.
    template <typename Work>
    Status transfer(Work work);
    Status runCommand(const xu::Block& block, Event& event);
    Status runQuery(const xu::Block& block);
    std::uint8_t* settingByte(std::uint8_t code);
    void restoreFactoryDefaults();
    void fillGarbage(std::uint8_t* data, std::size_t length);

    mutable std::mutex m_mutex;
    const bool m_hasExtensionUnit;
    bool m_attached = true;
    EventListener m_listener;
    std::vector<std::pair<int, PropertyListener>> m_propertyListeners;
    int m_nextListenerId = 1;
    BarSettings m_settings;
    CameraProperties m_properties;
    Preset m_presets[2];
    AudioModule m_audio;
    VersionTriple m_firmwareVersion{1, 2, 3};
    VersionTriple m_audioVersion{2, 0, 5};
    std::uint8_t m_state84 = 1;
    bool m_videoStalled = false;
    std::string m_streamHolder;
    xu::Block m_reply{};
    std::uint32_t m_noise = 0x2545F491;
};

}  // namespace simbar
