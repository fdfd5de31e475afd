#pragma once

#include "platform/camerasharing.h"
#include "platform/guid.h"
#include "platform/status.h"

#include <QString>
#include <QStringList>

#include <cerrno>
#include <functional>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Video-input enumeration and the standard camera properties (camera terminal
// and processing unit) of one capture device.

// Which standard property group a property id belongs to.
enum class VideoPropertyGroup { CameraControl, VideoProcAmp };

// A property's range as the device reports it.
struct VideoPropertyRange {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t step = 0;
    std::int32_t defaultValue = 0;
    std::int32_t flags = 0;  // VideoPropertyTransfer::FlagAuto / FlagManual
};

// The 40-byte kernel-streaming transfer of one standard property: the same
// buffer is the property descriptor and the data (set, id, type, value,
// flags, capabilities, reserved). All integers little-endian.
struct VideoPropertyTransfer {
    static constexpr std::size_t ByteSize = 40;
    static constexpr std::uint32_t TypeGet = 1;
    static constexpr std::uint32_t TypeSet = 2;
    static constexpr std::uint32_t FlagAuto = 1;
    static constexpr std::uint32_t FlagManual = 2;
    using Bytes = std::array<std::uint8_t, ByteSize>;

    Guid propertySet;
    std::uint32_t id = 0;
    std::uint32_t type = 0;
    std::int32_t value = 0;
    std::uint32_t flags = 0;
    std::uint32_t capabilities = 0;
    std::uint32_t reserved = 0;

    Bytes encode() const;
    static VideoPropertyTransfer decode(const Bytes& bytes);
};

// Bytes of a capture stream that the live preview reads through FFmpeg's
// custom I/O instead of opening a device (the simulated bar's pictures, as
// MultipartJpeg parts).
// Called from the preview's own thread only.
class PreviewByteSource {
public:
    virtual ~PreviewByteSource() = default;
    // Copies at most `size` bytes into `buffer`, waiting at most `timeoutMs`
    // for them. Returns the count copied, 0 when nothing came in time, or -1
    // when the stream has ended for good (the device went away).
    virtual int read(std::uint8_t* buffer, int size, int timeoutMs) = 0;
    // Why the stream ended (after read gave -1), as an errno value: EBUSY
    // when another program holds the camera's stream.
    virtual int endReason() const { return ENODEV; }
};

// How FFmpeg opens a capture device for the live preview.
struct PreviewInput {
    QString format;  // the FFmpeg input format: "dshow", "video4linux2", "mpjpeg"
    QString device;  // the input it opens: "video=" + friendly name, "/dev/video0"
    std::shared_ptr<PreviewByteSource> stream;  // when set, read instead of `device`
    // The other programs that have the camera open (name and process id),
    // as far as this user may see them; asked when the camera is busy.
    std::function<QStringList()> holders;
    // The camera as the desktop's media daemon shares it, tried before
    // `device`; unset where the platform has no such daemon.
    SharedCameraOpener shared;
};

class PropertyChangeWatch;

// A bound capture device (the DirectShow filter of one camera).
class CaptureFilter {
public:
    virtual ~CaptureFilter() = default;

    // Whether the device offers this property group at all.
    virtual bool offers(VideoPropertyGroup group) const = 0;
    virtual Status getRange(VideoPropertyGroup group, std::int32_t id, VideoPropertyRange& range) = 0;
    virtual Status getValue(VideoPropertyGroup group, std::int32_t id, std::int32_t& value, std::int32_t& flags) = 0;

    // Whether the device takes raw property transfers.
    virtual bool offersPropertyTransfer() const = 0;
    // One transfer: `buffer` is read as the request and overwritten with the
    // device's answer (for a get, its value field is the current value).
    virtual Status transferProperty(VideoPropertyTransfer::Bytes& buffer, std::uint32_t& bytesReturned) = 0;

    // Starts reporting changes made elsewhere to this device's properties
    // (platform/propertychanges.h); null where the device cannot tell them.
    virtual std::unique_ptr<PropertyChangeWatch> watchChanges();
};

// The property-bag values of a capture device; absent ones are nullopt.
struct VideoInputProperties {
    std::optional<QString> description;
    std::optional<QString> devicePath;
    std::optional<QString> friendlyName;
    // Where the device is plugged in and which one it is, for people to tell
    // identical devices apart: the USB port path as Linux names the USB
    // device ("1-2.3": bus, then the port on each hub from the root), empty
    // when the platform does not know it; the USB serial number, empty when
    // the device has none.
    QString usbPortPath;
    QString serialNumber;
};

// One entry of the video-input enumeration.
class VideoInputDevice {
public:
    virtual ~VideoInputDevice() = default;

    // Reads the property bag; false when the bag cannot be opened.
    virtual bool readProperties(VideoInputProperties& properties) = 0;
    // Binds the device as a capture filter; null when that fails.
    virtual std::unique_ptr<CaptureFilter> bindFilter() = 0;
    // The FFmpeg input of this device's live preview; nullopt when it has none.
    virtual std::optional<PreviewInput> previewInput() { return std::nullopt; }
};

class VideoInputPort {
public:
    virtual ~VideoInputPort() = default;

    // The system's video-input devices in enumeration order. On failure the
    // list is left empty and the status says why.
    virtual Status enumerate(std::vector<std::unique_ptr<VideoInputDevice>>& devices) = 0;
};
