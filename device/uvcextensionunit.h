#pragma once

#include "platform/extensionunitprotocol.h"
#include "platform/failure.h"
#include "platform/guid.h"
#include "platform/mediasource.h"
#include "platform/pause.h"
#include "platform/status.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The camera's vendor extension unit: opens the media source of the camera
// chosen in the DirectShow enumeration, finds the extension-unit node of its
// topology and exchanges 8-byte command blocks with it. Each camera command
// is one method. Not thread-safe: one caller at a time.
class UVCExtensionUnit : public QObject {
    Q_OBJECT
public:
    explicit UVCExtensionUnit(MediaSourcePort& port, QObject* parent = nullptr);
    ~UVCExtensionUnit() override;

    // Opens the first media source whose symbolic link contains `id` and
    // whose friendly name equals `name`. Only on a fresh or released object.
    bool InitVideoDevice(const QString& id, const QString& name);
    // One property transfer on the extension-unit node; 0 or the failing
    // call's status. A failed property call raises reInitUvc().
    Status SetGetExtensionUnit(const Guid& propertySet, std::uint32_t selector, std::uint32_t flags,
                               std::uint8_t* buffer, std::uint32_t length, std::uint32_t& bytesReturned);
    void Release();

    // Command blocks: a set carries `argument` little-endian in bytes 2..3;
    // a query writes the code, then reads the reply block.
    bool SendCommand(std::uint8_t code, std::uint16_t argument = 0);
    bool QueryCommand(std::uint8_t code, xu::Block& reply);

    bool SetHdr(int on);
    bool SetAntiFlicker(int frequency);
    bool SetShut(int shut);
    bool SetMaxZoom(int hundredths);
    bool SetMirror(int on);
    bool SavePreset(int preset);
    bool LoadPreset(int preset);
    bool SetHdMode(int on);
    bool SetTrackingMode(int mode);
    bool SetTrackingEffect(int effect);
    bool SetTrackingSpeed(int speed);
    bool SetAgc(int agc);
    bool StartAudioUpgrade();
    bool RestoreFactoryDefaults();
    bool EnterUpgradeMode();

    bool QueryHdr(int& value);
    bool QueryAntiFlicker(int& value);
    bool QueryState84(int& value);
    bool QueryShut(int& value);
    bool QueryMirror(int& value);
    bool QueryHdMode(int& value);
    bool QueryTrackingMode(int& value);
    bool QueryTrackingEffect(unsigned& value);
    bool QueryTrackingSpeed(int& value);
    bool QueryAgc(int& value);
    bool QueryMaxZoom(unsigned short& value);
    bool QueryFirmwareVersion(QString& version);
    bool QueryAudioVersion(QString& version);

    // Audio-module upgrade, after StartAudioUpgrade(): the image file (path in
    // UTF-8) goes out in 24-byte packets on selector 6 and an end packet; then
    // the module's status is requested on selector 7, at most 151 times one
    // second apart, until it reports success or failure. Both stop as soon as
    // the camera-open check says the camera was closed (Kind::Gone) or the
    // stop check says so (Kind::Stopped). Otherwise a failure is the image's
    // (BadFile), a packet's (its status), the module's (Refused, its status
    // in `what`) or no verdict in time (TimedOut).
    Failure SendAudioImage(const QByteArray& path);
    // The same with the image's bytes, read (and checked) by the caller.
    Failure SendAudioImageData(const QByteArray& image);
    // A module that leaves three status requests in a row unanswered (the
    // bar was unplugged) counts as gone at once.
    Failure WaitAudioUpgradeResult();
    // Whoever keeps the camera-open state answers this, on the thread that runs
    // the upgrade (so the state must be safe to read there); the default
    // counts the camera as open.
    void setCameraOpenCheck(std::function<bool()> cameraOpen);
    // The waits between two status requests (the upgrade worker's pauses,
    // which its stop ends); null: the calling thread sleeps.
    void setPause(Pause* pause);
    // Asked before every image packet and after every pause of the wait:
    // true ends the transfer (without its end packet) or the wait. None by
    // default.
    void setStopCheck(std::function<bool()> stopped);
    // Told the image bytes of each packet the camera took. None by default.
    void setAudioProgress(std::function<void(std::uint32_t bytes)> sent);

signals:
    void reInitUvc();

private:
    void GetVideoDevices();
    void GetVideoDeviceFriendlyNames(std::uint32_t index);
    void GetVideoDevicePath(std::uint32_t index);
    Status FindExtensionNode(KsTopology* topology, std::uint32_t& node);
    std::uint8_t nextSequence();
    bool transferBlock(xu::Selector selector, std::uint32_t flags, xu::Block& block);
    template <typename Value>
    bool queryByte(std::uint8_t code, Value& value);
    bool queryVersion(std::uint8_t code, QString& version);
    Status sendAudioPacket(const std::uint8_t* data, std::uint32_t count, std::uint32_t offset);
    // Kind::Gone once the camera was closed, Kind::Stopped once stopped, else none.
    Failure interruption(const QString& what);
    // Logs and answers true once the camera-open check says the camera was closed.
    bool cameraClosed();
    void pauseBeforeNextStatusRequest();
    // Logs and answers true once the stop check says the upgrade was stopped.
    bool stopRequested();

    static constexpr std::uint32_t FlagsSet = KsNodeProperty::FlagSet | KsNodeProperty::FlagTopology;
    static constexpr std::uint32_t FlagsGet = KsNodeProperty::FlagGet | KsNodeProperty::FlagTopology;

    MediaSourcePort* m_port;
    std::unique_ptr<MediaSource> m_mediaSource;
    std::vector<std::unique_ptr<MediaSourceActivation>> m_devices;
    std::uint32_t m_deviceCount = 0;
    QString m_friendlyName;
    QString m_symbolicLink;
    std::int32_t m_sequence = 0;
    std::function<bool()> m_cameraOpen;
    Pause* m_pause = nullptr;
    std::function<bool()> m_stopCheck;
    std::function<void(std::uint32_t)> m_audioProgress;
};
