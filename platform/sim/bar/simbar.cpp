/*
 * Simulates the bar as a UVC camera with an extension unit. Each host-facing call runs its work
 * through transfer, which holds the mutex, takes one fault from the plan, and reports any
 * resulting bus event to the event listener after unlocking. Extension-unit sets carry command
 * blocks that change settings, presets or properties and store an acknowledgement; queries store a
 * reply; a get returns the stored block. Property sets go to CameraProperties and are passed on to
 * the property listeners. The other setters and getters are controls that lock the same mutex.
 */
#include "platform/sim/bar/simbar.h"

#include <algorithm>
#include <cstring>

namespace simbar {

namespace {

std::uint16_t argument16(const xu::Block& block)
{
    // Bytes 2 and 3, little-endian: 0x2C 0x01 gives 300.
    return static_cast<std::uint16_t>(block[2] | (block[3] << 8));
}

void putBigEndian16(std::uint8_t* at, std::uint16_t value)
{
    // Big-endian: 0x0102 goes out as 01 02.
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}

}  // namespace

SimBar::SimBar(bool hasExtensionUnit)
    : m_hasExtensionUnit(hasExtensionUnit)
{
}

template <typename Work>
Status SimBar::transfer(Work work)
{
    // The work may set an event. The event and the listener are copied out under the lock, so the
    // listener runs unlocked and may call back in.
    Event event;
    EventListener listener;
    Status result = status::Ok;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A detached bar takes no fault.
        if (!m_attached) return status::NotConnected;
        const Outcome outcome = nextFault();
        if (outcome.vanish) {
            m_attached = false;
            event = BarEvent::Vanish;
            result = status::NotConnected;
        } else if (outcome.failure != status::Ok) {
            // An injected failure leaves the bar untouched and raises no event.
            return outcome.failure;
        } else {
            result = work(outcome, event);
        }
        if (event) listener = m_listener;
    }
    if (event && listener) listener(*event);
    return result;
}

Status SimBar::xuSet(std::uint8_t selector, const std::uint8_t* data, std::size_t length)
{
    return transfer([&](const Outcome&, Event& event) -> Status {
        if (!m_hasExtensionUnit || data == nullptr) return status::InvalidArgument;
        switch (selector) {
        case xu::SelectorCommand: {
            if (length != xu::BlockSize) return status::InvalidArgument;
            xu::Block block;
            std::copy(data, data + xu::BlockSize, block.begin());
            return runCommand(block, event);
        }
        case xu::SelectorUpgradeEntry:
            // Only the exact entry code sends the bar into mass storage: it detaches, and the
            // listener gets EnterMassStorage.
            if (length != xu::BlockSize || !std::equal(data, data + length, xu::UpgradeEntryCode.begin()))
                return status::InvalidArgument;
            m_attached = false;
            event = BarEvent::EnterMassStorage;
            return status::Ok;
        case xu::SelectorAudioImage:
            // AudioModule checks the packet's length and layout.
            return m_audio.receivePacket(data, length);
        default:
            return status::InvalidArgument;
        }
    });
}

Status SimBar::xuGet(std::uint8_t selector, std::uint8_t* data, std::size_t length)
{
    return transfer([&](const Outcome& outcome, Event&) -> Status {
        // A garbled get still returns Ok, with the whole block overwritten after it was filled.
        if (!m_hasExtensionUnit || data == nullptr || length != xu::BlockSize) return status::InvalidArgument;
        if (selector == xu::SelectorReply) {
            // The block left by the last command or query stays until the next one replaces it.
            std::copy(m_reply.begin(), m_reply.end(), data);
        } else if (selector == xu::SelectorAudioStatus) {
            std::memset(data, 0, length);
            data[0] = xu::AudioStatusRequest;
            // Each status read advances the module's working-poll countdown.
            data[2] = m_audio.pollStatus();
        } else {
            return status::InvalidArgument;
        }
        if (outcome.garbage) fillGarbage(data, length);
        return status::Ok;
    });
}

std::uint8_t* SimBar::settingByte(std::uint8_t code)
{
    // The same table serves queries once the query flag is masked off; codes with no byte setting
    // give null.
    switch (code) {
    case xu::CmdHdr: return &m_settings.hdr;
    case xu::CmdAntiFlicker: return &m_settings.antiFlicker;
    case xu::CmdShut: return &m_settings.shut;
    case xu::CmdMirror: return &m_settings.mirror;
    case xu::CmdHdMode: return &m_settings.hdMode;
    case xu::CmdTrackingMode: return &m_settings.trackingMode;
    case xu::CmdTrackingEffect: return &m_settings.trackingEffect;
    case xu::CmdTrackingSpeed: return &m_settings.trackingSpeed;
    case xu::CmdAgc: return &m_settings.agc;
    default: return nullptr;
    }
}

Status SimBar::runCommand(const xu::Block& block, Event& event)
{
    const std::uint8_t code = block[0];
    // A query only reads: it changes no setting and raises no event.
    if (code & xu::QueryFlag) return runQuery(block);

    switch (code) {
    case xu::CmdMaxZoom:
        // The limit clamps the current zoom at once: a limit of 300 with the zoom at 500 leaves
        // the zoom at 300.
        m_settings.maxZoom = argument16(block);
        m_properties.setZoomLimit(m_settings.maxZoom);
        break;
    case xu::CmdSavePreset:
    case xu::CmdLoadPreset: {
        // Presets 1 and 2 use slots 0 and 1; any other number fails with no reply stored.
        if (block[2] < 1 || block[2] > 2) return status::InvalidArgument;
        Preset& preset = m_presets[block[2] - 1];
        if (code == xu::CmdSavePreset) {
            preset = {true, m_properties.value(CameraProperty::Pan), m_properties.value(CameraProperty::Tilt),
                      m_properties.value(CameraProperty::Zoom)};
        } else if (preset.stored) {
            // Loading goes through set, so a preset saved before a lower zoom limit comes back
            // clamped. Loading an empty preset only acknowledges.
            m_properties.set(CameraProperty::Pan, preset.pan);
            m_properties.set(CameraProperty::Tilt, preset.tilt);
            m_properties.set(CameraProperty::Zoom, preset.zoom);
        }
        break;
    }
    case xu::CmdStartAudioUpgrade:
        m_audio.startUpgrade();
        break;
    case xu::CmdRestoreFactoryDefaults:
        restoreFactoryDefaults();
        // The acknowledgement below is still stored, even though the bar is detached and
        // restarting.
        m_attached = false;
        event = BarEvent::Restart;
        break;
    default: {
        std::uint8_t* setting = settingByte(code);
        // Byte 2 of the block is the new value.
        if (setting == nullptr) return status::InvalidArgument;
        *setting = block[2];
        if (code == xu::CmdHdMode) {
            // The new sensor mode takes effect only after a restart.
            m_attached = false;
            event = BarEvent::Restart;
        }
    }
    }
    // A set is acknowledged with its own code and sequence number.
    m_reply = {code, block[1], 0, 0, 0, 0, 0, 0};
    return status::Ok;
}

Status SimBar::runQuery(const xu::Block& block)
{
    const std::uint8_t code = block[0];
    // Each reply echoes the code and sequence number in bytes 0 and 1.
    xu::Block reply{code, block[1], 0, 0, 0, 0, 0, 0};
    if (code == xu::QueryFirmwareVersion || code == xu::QueryAudioVersion) {
        const VersionTriple v = code == xu::QueryFirmwareVersion ? m_firmwareVersion : m_audioVersion;
        putBigEndian16(&reply[2], v.major);
        putBigEndian16(&reply[4], v.minor);
        putBigEndian16(&reply[6], v.patch);
    } else if (code == xu::QueryState84) {
        reply[2] = m_state84;
    } else if (code == (xu::CmdMaxZoom | xu::QueryFlag)) {
        // Max zoom comes back little-endian, as it was set.
        reply[2] = static_cast<std::uint8_t>(m_settings.maxZoom);
        reply[3] = static_cast<std::uint8_t>(m_settings.maxZoom >> 8);
    } else if (const std::uint8_t* setting = settingByte(code & ~xu::QueryFlag)) {
        reply[2] = *setting;
    } else {
        // The previous reply stays in place.
        return status::InvalidArgument;
    }
    m_reply = reply;
    return status::Ok;
}

void SimBar::restoreFactoryDefaults()
{
    // HD mode and max zoom are reset here too, unlike in powerOn.
    m_settings = BarSettings{};
    m_properties.restoreDefaults();
    m_presets[0] = m_presets[1] = Preset{};
}

Status SimBar::propertyRange(CameraProperty property, PropertyRange& range)
{
    return transfer([&](const Outcome&, Event&) {
        // Ranges are fixed, so garbage does not touch them, but a fault is still used up.
        range = CameraProperties::range(property);
        return status::Ok;
    });
}

Status SimBar::propertyGet(CameraProperty property, std::int32_t& value, bool& automatic)
{
    return transfer([&](const Outcome& outcome, Event&) {
        value = m_properties.value(property);
        automatic = m_properties.isAutomatic(property);
        // Only the value is scrambled; the automatic flag stays true.
        if (outcome.garbage) fillGarbage(reinterpret_cast<std::uint8_t*>(&value), sizeof value);
        return status::Ok;
    });
}

Status SimBar::propertySet(CameraProperty property, std::int32_t value, bool automatic, const void* origin)
{
    std::int32_t stored = 0;
    // Listeners are copied under the lock and called after transfer has returned, with the clamped
    // value that was stored rather than the one asked for. origin is passed through unchanged.
    std::vector<PropertyListener> listeners;
    const Status result = transfer([&](const Outcome&, Event&) {
        stored = m_properties.set(property, value, automatic);
        for (const auto& entry : m_propertyListeners) listeners.push_back(entry.second);
        return status::Ok;
    });
    if (result == status::Ok)
        for (const PropertyListener& listener : listeners) listener(property, stored, automatic, origin);
    return result;
}

int SimBar::addPropertyListener(PropertyListener listener)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_propertyListeners.emplace_back(m_nextListenerId, std::move(listener));
    // Ids rise by one per listener.
    return m_nextListenerId++;
}

void SimBar::removePropertyListener(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An unknown id removes nothing.
    m_propertyListeners.erase(std::remove_if(m_propertyListeners.begin(), m_propertyListeners.end(),
                                             [id](const auto& entry) { return entry.first == id; }),
                              m_propertyListeners.end());
}

void SimBar::fillGarbage(std::uint8_t* data, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        // xorshift32: deterministic noise, so a test can repeat a run.
        m_noise ^= m_noise << 13;
        m_noise ^= m_noise >> 17;
        m_noise ^= m_noise << 5;
        data[i] = static_cast<std::uint8_t>(m_noise);
    }
}

void SimBar::attach()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Unlike powerOn, this keeps every setting and property as it was.
    m_attached = true;
}

void SimBar::powerOn()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A power cycle keeps HD mode and max zoom and resets the rest. The zoom limit is applied
    // again because restoreDefaults lifted it.
    const std::uint8_t hdMode = m_settings.hdMode;
    const std::uint16_t maxZoom = m_settings.maxZoom;
    m_settings = BarSettings{};
    m_settings.hdMode = hdMode;
    m_settings.maxZoom = maxZoom;
    m_properties.restoreDefaults();
    m_properties.setZoomLimit(maxZoom);
    m_attached = true;
}

void SimBar::detach()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_attached = false;
}

bool SimBar::isAttached() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_attached;
}

void SimBar::setEventListener(EventListener listener)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listener = std::move(listener);
}

void SimBar::setFirmwareVersion(VersionTriple version)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_firmwareVersion = version;
}

VersionTriple SimBar::firmwareVersion() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_firmwareVersion;
}

void SimBar::setAudioVersion(VersionTriple version)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_audioVersion = version;
}

void SimBar::setState84(std::uint8_t value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state84 = value;
}

void SimBar::setVideoStalled(bool stalled)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_videoStalled = stalled;
}

bool SimBar::videoStalled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_videoStalled;
}

void SimBar::setStreamHolder(const std::string& program)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_streamHolder = program;
}

std::string SimBar::streamHolder() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_streamHolder;
}

BarSettings SimBar::settings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

std::int32_t SimBar::propertyValue(CameraProperty property) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_properties.value(property);
}

void SimBar::setAudioUpgradeOutcome(bool succeeds, int workingPolls)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The success flag is read when the working phase ends, so it also applies to an upgrade under
    // way. The poll count applies only from the next end packet.
    m_audio.setOutcome(succeeds, workingPolls);
}

bool SimBar::audioUpgradeSucceeds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_audio.succeeds();
}

int SimBar::audioUpgradeWorkingPolls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_audio.workingPolls();
}

std::size_t SimBar::receivedAudioImageSize() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The count includes bytes that arrived out of order.
    return m_audio.receivedImage().size();
}

}  // namespace simbar
