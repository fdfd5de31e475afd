/*
 * Maps each class-specific control request onto the simulated bar. get() and set() route by
 * interface and entity to the streaming probe and commit blocks, the extension unit's selectors,
 * pan/tilt, hue auto or the table of two-byte standard controls, and convert between little-endian
 * wire bytes and the bar's property values. Each failing path records an error code in m_lastError
 * and stalls by returning nullopt or false; a successful video-control get and each successful set
 * reset it to none, and the request-error-code control reads it back. Probe and commit are two
 * 34-byte blocks that start equal; a host's SET_CUR overwrites one, but the format, frame,
 * interval and size fields are refilled every time, so only the one stream can be negotiated.
 */
#include "control_requests.h"

#include "uvc_layout.h"

#include <algorithm>

namespace rig {

namespace {

// The USB video class gives pan and tilt in arc-seconds; the bar counts degrees.
constexpr int32_t kArcSecondsPerDegree = 3600;

using simbar::CameraProperty;

// isSigned decides how the two bytes of a SET_CUR are read: FF F6 read from the wire as F6 then FF
// becomes -10 for brightness but 65526 for contrast.
struct StandardControl {
    uint8_t entity;
    uint8_t selector;
    CameraProperty property;
    bool isSigned;
};

// Two-byte controls that map one to one onto a bar property.
constexpr StandardControl kStandardControls[] = {
    {kCameraTerminalId, kCtZoomAbsolute, CameraProperty::Zoom, false},
    {kProcessingUnitId, kPuBrightness, CameraProperty::Brightness, true},
    {kProcessingUnitId, kPuContrast, CameraProperty::Contrast, false},
    {kProcessingUnitId, kPuHue, CameraProperty::Hue, true},
    {kProcessingUnitId, kPuSaturation, CameraProperty::Saturation, false},
    {kProcessingUnitId, kPuSharpness, CameraProperty::Sharpness, false},
};

// In the GET_INFO byte of the USB video class, 0x01 announces GET and 0x02 SET; 0x0B adds the
// autoupdate bit 0x08.
constexpr uint8_t kInfoGetSet = 0x03;
constexpr uint8_t kInfoGetOnly = 0x01;
// The bar changes its camera and colour settings by itself (presets, tracking,
// factory reset): the autoupdate bit tells the host not to trust a cached value.
constexpr uint8_t kInfoGetSetAutoUpdate = 0x0B;

// The low byte goes first; a negative value keeps its two's-complement low bits, so -10 is written
// as F6 FF.
void putLe16(uint8_t *p, int32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void putLe32(uint8_t *p, int32_t v)
{
    putLe16(p, v);
    // v >> 16 keeps the sign on int32 and putLe16 keeps only the low 16 bits, so -1 becomes FF FF
    // FF FF.
    putLe16(p + 2, v >> 16);
}

int32_t readLe16(const uint8_t *p, bool isSigned)
{
    // Bytes F6 FF give raw 0xFFF6: signed this is -10, unsigned 65526.
    const uint16_t raw = uint16_t(p[0] | (p[1] << 8));
    return isSigned ? int32_t(int16_t(raw)) : int32_t(raw);
}

int32_t readLe32(const uint8_t *p)
{
    // The bytes are put together as unsigned and then cast, so the top bit of the last byte
    // becomes the sign.
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

int32_t arcSecondsToDegrees(int32_t arcSeconds)
{
    const int32_t half = kArcSecondsPerDegree / 2;
    // Integer division cuts toward zero, so adding half away from zero rounds to the nearest
    // degree: 5400 gives 7200 / 3600 = 2, -5400 gives -2, 1799 gives 0.
    return (arcSeconds >= 0 ? arcSeconds + half : arcSeconds - half) / kArcSecondsPerDegree;
}

const StandardControl *findStandard(const ControlAddress &address)
{
    for (const StandardControl &c : kStandardControls)
        if (c.entity == address.entity && c.selector == address.selector)
            return &c;
    return nullptr;
}

const ExtensionSelector *findExtension(uint8_t selector)
{
    for (const ExtensionSelector &s : kExtensionSelectors)
        if (s.selector == selector)
            return &s;
    return nullptr;
}

// GET_INFO and GET_LEN are answered before this test in getValueControl, so only these five
// requests ever reach a ValueReader.
bool isValueRequest(uint8_t request)
{
    return request == kGetCur || request == kGetMin || request == kGetMax || request == kGetRes ||
           request == kGetDef;
}

// A GET_LEN reply is two little-endian bytes; every length here fits in the low byte.
std::vector<uint8_t> lengthReply(uint8_t length)
{
    return {length, 0};
}

// Bytes 0..1 (bmHint) and 8..17 are not written here, so they keep zero from the constructor or
// whatever a host last set.
void fillStreamingBlock(std::array<uint8_t, 34> &block)
{
    // The host chooses only among one format, one frame and one interval.
    block[2] = 1;  // bFormatIndex
    block[3] = 1;  // bFrameIndex
    putLe32(&block[4], kFrameInterval);
    putLe32(&block[18], kMaxFrameSize);
    putLe32(&block[22], kMaxPayloadSize);
    putLe32(&block[26], kClockFrequency);
    block[30] = 0x03;  // bmFramingInfo: frame id and end of frame are used
    block[31] = 1;     // bPreferedVersion
    block[32] = 1;     // bMinVersion
    block[33] = 1;     // bMaxVersion
}

} // namespace

ControlRequests::ControlRequests(simbar::SimBar &bar, bool autoUpdate)
    : m_bar(bar)
    , m_valueControlInfo(autoUpdate ? kInfoGetSetAutoUpdate : kInfoGetSet)
{
    // Zeroing first leaves the fields fillStreamingBlock skips at zero; commit is copied from
    // probe so both begin identical.
    m_probe.fill(0);
    putLe16(&m_probe[0], 1);  // bmHint: keep the frame interval
    fillStreamingBlock(m_probe);
    m_commit = m_probe;
}

std::optional<std::vector<uint8_t>> ControlRequests::fail(uint8_t errorCode)
{
    // Returning nullopt lets each get path stall and record its code in one statement.
    m_lastError = errorCode;
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> ControlRequests::get(uint8_t request, const ControlAddress &address)
{
    // Only entity 0 of the streaming interface is answered, and its reply returns here without
    // resetting m_lastError.
    if (address.interfaceNumber == kStreamingInterface && address.entity == 0)
        return getStreaming(request, address.selector);
    if (address.interfaceNumber != kControlInterface)
        return fail(kErrorInvalidControl);

    // GET_CUR returns the code of the last failure and leaves it in place, since this branch never
    // reaches the reset below.
    if (address.entity == 0 && address.selector == kVcRequestErrorCode) {
        switch (request) {
        case kGetCur: return Block{m_lastError};
        case kGetInfo: return Block{kInfoGetOnly};
        case kGetLen: return lengthReply(1);
        default: return fail(kErrorInvalidRequest);
        }
    }
    auto reply = getVideoControl(request, address);
    // Only a reply clears the code; a failure has already stored its own through fail().
    if (reply)
        m_lastError = kErrorNone;
    return reply;
}

std::optional<std::vector<uint8_t>> ControlRequests::getVideoControl(uint8_t request, const ControlAddress &address)
{
    if (address.entity == kExtensionUnitId) {
        const ExtensionSelector *xu = findExtension(address.selector);
        if (!xu)
            return fail(kErrorInvalidControl);
        // The reply has the selector's own length: GET_MIN and GET_DEF return it all zero, GET_MAX
        // all 0xFF, GET_RES with 1 in the first byte.
        Block reply(xu->length, 0);
        switch (request) {
        case kGetCur:
            // Only GET_CUR asks the bar; a failing xuGet stalls with wrong state.
            if (m_bar.xuGet(xu->selector, reply.data(), reply.size()) != status::Ok)
                return fail(kErrorWrongState);
            return reply;
        case kGetMin:
        case kGetDef:
            return reply;
        case kGetMax:
            std::fill(reply.begin(), reply.end(), 0xFF);
            return reply;
        case kGetRes:
            reply[0] = 1;
            return reply;
        case kGetLen: return lengthReply(xu->length);
        case kGetInfo: return Block{kInfoGetSet};
        default: return fail(kErrorInvalidRequest);
        }
    }

    if (address.entity == kCameraTerminalId && address.selector == kCtPanTiltAbsolute) {
        // Pan goes in bytes 0..3 and tilt in 4..7, each in arc-seconds, so 30 degrees goes out as
        // 108000; range requests pass through the same conversion.
        return getValueControl(request, 8, [this](uint8_t valueRequest) -> std::optional<Block> {
            const auto pan = readProperty(valueRequest, CameraProperty::Pan);
            const auto tilt = readProperty(valueRequest, CameraProperty::Tilt);
            if (!pan || !tilt)
                return std::nullopt;
            Block reply(8);
            putLe32(&reply[0], *pan * kArcSecondsPerDegree);
            putLe32(&reply[4], *tilt * kArcSecondsPerDegree);
            return reply;
        });
    }

    if (address.entity == kProcessingUnitId && address.selector == kPuHueAuto)
        return getHueAuto(request);

    // Any other camera-terminal or processing-unit selector is looked up in the table; one not
    // there stalls with invalid control.
    const StandardControl *control = findStandard(address);
    if (!control)
        return fail(kErrorInvalidControl);
    return getValueControl(request, 2, [this, control](uint8_t valueRequest) -> std::optional<Block> {
        const auto value = readProperty(valueRequest, control->property);
        if (!value)
            return std::nullopt;
        Block reply(2);
        putLe16(reply.data(), *value);
        return reply;
    });
}

std::optional<std::vector<uint8_t>> ControlRequests::getValueControl(uint8_t request, uint8_t length,
                                                                     const ValueReader &read)
{
    if (request == kGetLen)
        return lengthReply(length);
    if (request == kGetInfo)
        return Block{m_valueControlInfo};
    if (!isValueRequest(request))
        return fail(kErrorInvalidRequest);
    // The reader gets the request itself, so readProperty can pick the current value or a field of
    // the range.
    auto reply = read(request);
    if (!reply)
        return fail(kErrorWrongState);
    return reply;
}

// Hue auto is a one-byte switch over the bar's automatic flag of hue.
std::optional<std::vector<uint8_t>> ControlRequests::getHueAuto(uint8_t request)
{
    int32_t value = 0;
    bool automatic = false;
    switch (request) {
    case kGetCur:
        if (m_bar.propertyGet(CameraProperty::Hue, value, automatic) != status::Ok)
            return fail(kErrorWrongState);
        return Block{uint8_t(automatic ? 1 : 0)};
    // The default is manual (0); GET_MIN, GET_MAX and GET_RES are not answered and stall.
    case kGetDef: return Block{0};
    case kGetLen: return lengthReply(1);
    case kGetInfo: return Block{m_valueControlInfo};
    default: return fail(kErrorInvalidRequest);
    }
}

bool ControlRequests::setHueAuto(const Block &data)
{
    int32_t value = 0;
    bool automatic = false;
    // A payload that is not one byte stalls as invalid control; a byte above 1 stalls as out of
    // range.
    if (data.size() != 1 || data[0] > 1) {
        m_lastError = data.size() != 1 ? kErrorInvalidControl : kErrorOutOfRange;
        return false;
    }
    // Hue's current value is read first so the set passes it back unchanged and only the automatic
    // flag changes.
    if (m_bar.propertyGet(CameraProperty::Hue, value, automatic) != status::Ok ||
        m_bar.propertySet(CameraProperty::Hue, value, data[0] == 1) != status::Ok) {
        m_lastError = kErrorWrongState;
        return false;
    }
    return true;
}

std::optional<std::vector<uint8_t>> ControlRequests::getStreaming(uint8_t request, uint8_t selector)
{
    if (selector != kVsProbe && selector != kVsCommit)
        return fail(kErrorInvalidControl);
    // GET_MIN, GET_MAX and GET_DEF return the same block as GET_CUR, so the host is offered
    // nothing to choose between.
    const StreamingBlock &block = selector == kVsProbe ? m_probe : m_commit;
    switch (request) {
    case kGetCur:
    case kGetMin:
    case kGetMax:
    case kGetDef:
        return Block(block.begin(), block.end());
    case kGetLen: return lengthReply(uint8_t(block.size()));
    case kGetInfo: return Block{kInfoGetSet};
    default: return fail(kErrorInvalidRequest);
    }
}

bool ControlRequests::set(uint8_t request, const ControlAddress &address, const std::vector<uint8_t> &data)
{
    bool done = false;
    // Only SET_CUR is carried out; the streaming interface is matched before the control
    // interface.
    if (request != kSetCur)
        m_lastError = kErrorInvalidRequest;
    else if (address.interfaceNumber == kStreamingInterface && address.entity == 0)
        done = setStreaming(address.selector, data);
    else if (address.interfaceNumber == kControlInterface)
        done = setVideoControl(address, data);
    else
        m_lastError = kErrorInvalidControl;
    if (done)
        m_lastError = kErrorNone;
    return done;
}

bool ControlRequests::setVideoControl(const ControlAddress &address, const Block &data)
{
    if (address.entity == kExtensionUnitId) {
        const ExtensionSelector *xu = findExtension(address.selector);
        if (!xu || data.size() != xu->length) {
            m_lastError = kErrorInvalidControl;
            return false;
        }
        if (m_bar.xuSet(xu->selector, data.data(), data.size()) != status::Ok) {
            m_lastError = kErrorWrongState;
            return false;
        }
        return true;
    }
    // Only an 8-byte payload is taken as pan/tilt; other sizes fall through to the table, which
    // has no pan/tilt entry, and stall as invalid control. Pan is written before tilt, so a
    // failing tilt leaves the new pan in place.
    if (address.entity == kCameraTerminalId && address.selector == kCtPanTiltAbsolute && data.size() == 8) {
        return writeProperty(CameraProperty::Pan, arcSecondsToDegrees(readLe32(&data[0]))) &&
               writeProperty(CameraProperty::Tilt, arcSecondsToDegrees(readLe32(&data[4])));
    }
    if (address.entity == kProcessingUnitId && address.selector == kPuHueAuto)
        return setHueAuto(data);

    const StandardControl *control = findStandard(address);
    if (!control || data.size() != 2) {
        m_lastError = kErrorInvalidControl;
        return false;
    }
    // Whether the two bytes are sign-extended comes from the control's table entry.
    return writeProperty(control->property, readLe16(data.data(), control->isSigned));
}

std::optional<int32_t> ControlRequests::readProperty(uint8_t request, CameraProperty property)
{
    simbar::PropertyRange range;
    int32_t current = 0;
    bool automatic = false;
    // Range and current value are both read for every request, so a failing propertyGet stalls
    // even a GET_MIN.
    if (m_bar.propertyRange(property, range) != status::Ok ||
        m_bar.propertyGet(property, current, automatic) != status::Ok)
        return std::nullopt;
    switch (request) {
    case kGetMin: return range.minimum;
    case kGetMax: return range.maximum;
    case kGetRes: return range.step;
    case kGetDef: return range.defaultValue;
    // GET_CUR, and any other request passed in, gets the current value.
    default: return current;
    }
}

bool ControlRequests::writeProperty(CameraProperty property, int32_t value)
{
    // Every value set through these controls is passed with the automatic flag false.
    if (m_bar.propertySet(property, value, false) == status::Ok)
        return true;
    m_lastError = kErrorWrongState;
    return false;
}

bool ControlRequests::setStreaming(uint8_t selector, const Block &data)
{
    // At least the 26 bytes of a UVC 1.0 block are needed; a longer payload is cut to the block's
    // 34 bytes.
    if ((selector != kVsProbe && selector != kVsCommit) || data.size() < 26) {
        m_lastError = kErrorInvalidControl;
        return false;
    }
    StreamingBlock &block = selector == kVsProbe ? m_probe : m_commit;
    // UVC 1.0 hosts send 26 bytes; the fields past them keep the device's values.
    std::copy_n(data.begin(), std::min(data.size(), block.size()), block.begin());
    // Refilling after the copy puts back the device's one format, frame, interval and sizes over
    // whatever the host asked for.
    fillStreamingBlock(block);
    return true;
}

} // namespace rig
