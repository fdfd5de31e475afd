/*
 * Builds the byte images of the camera's USB descriptors: the device descriptor, one configuration
 * holding a video interface association with a control and a streaming interface, and the string
 * descriptors. Each builder appends little-endian fields to a Writer. The class-specific headers
 * are first written with a zero total length, which is patched in once the units and formats that
 * follow them have been written. configurationDescriptor calls the two interface builders in
 * order, then patches its own total length over everything.
 */
#include "descriptors.h"

#include "uvc_layout.h"

#include <iterator>

namespace rig {

namespace {

// Descriptor type codes, plus the video class and subclass codes, written into the descriptors
// below.
enum : uint8_t {
    kDtDevice = 0x01,
    kDtConfig = 0x02,
    kDtString = 0x03,
    kDtInterface = 0x04,
    kDtEndpoint = 0x05,
    kDtInterfaceAssociation = 0x0B,
    kCsInterface = 0x24,
    kClassVideo = 0x0E,
    kSubclassControl = 0x01,
    kSubclassStreaming = 0x02,
    kSubclassCollection = 0x03,
};

// The indices that the device descriptor names and stringDescriptor answers; index 0 is kept for
// the language list.
enum StringIndex : uint8_t { kManufacturerString = 1, kProductString = 2, kSerialString = 3 };

// Appends descriptor fields in little-endian order; mark() records an offset so that a length
// written as zero can be filled in later by patchLength.
class Writer {
public:
    size_t mark() const { return m_bytes.size(); }
    Writer &u8(uint8_t v) { m_bytes.push_back(v); return *this; }
    Writer &u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    Writer &u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    Writer &bytes(const uint8_t *p, size_t n) { m_bytes.insert(m_bytes.end(), p, p + n); return *this; }
    // Writes a 16-bit total length at `at`, counting from `from` to the end.
    void patchLength(size_t at, size_t from)
    {
        // Example: with from = 100 and 180 bytes written, n = 80, stored as 0x50 then 0x00.
        const size_t n = m_bytes.size() - from;
        m_bytes[at] = uint8_t(n);
        m_bytes[at + 1] = uint8_t(n >> 8);
    }
    // Moves the bytes out instead of copying them, so call it last.
    std::vector<uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

// Units are chained through their source ids: the camera terminal feeds the processing unit, which
// feeds the extension unit, which feeds the output terminal.
void videoControlInterface(Writer &w)
{
    w.u8(9).u8(kDtInterface).u8(kControlInterface).u8(0).u8(0)
        .u8(kClassVideo).u8(kSubclassControl).u8(0).u8(0);

    // The header's total length sits 5 bytes in, after length, type, subtype and the 16-bit
    // version. It is written as zero here and patched at the end to cover the header and every
    // terminal and unit after it.
    const size_t header = w.mark();
    w.u8(13).u8(kCsInterface).u8(0x01).u16(0x0110).u16(0).u32(kClockFrequency)
        .u8(1).u8(kStreamingInterface);

    // Camera terminal: bmControls D9 zoom absolute, D11 pan/tilt absolute.
    w.u8(18).u8(kCsInterface).u8(0x02).u8(kCameraTerminalId).u16(0x0201).u8(0).u8(0)
        .u16(0).u16(0).u16(0)
        .u8(3).u8(0x00).u8(0x0A).u8(0x00);

    // Processing unit: bmControls D0..D4 brightness, contrast, hue, saturation,
    // sharpness; D11 hue auto.
    w.u8(12).u8(kCsInterface).u8(0x05).u8(kProcessingUnitId).u8(kCameraTerminalId).u16(0)
        .u8(2).u8(0x1F).u8(0x08).u8(0).u8(0);

    // Extension unit of the command protocol, one bit per selector it answers.
    uint8_t selectorBits = 0;
    // Selector n sets bit n - 1, so only selectors 1 to 8 fit in the one-byte bitmap written
    // below; selectors 1, 2 and 4 give 0x0B.
    for (const ExtensionSelector &s : kExtensionSelectors)
        selectorBits |= uint8_t(1u << (s.selector - 1));
    // The 26 bytes count the 16-byte GUID, one source pin and a one-byte control bitmap; the
    // control count is the number of listed selectors.
    w.u8(26).u8(kCsInterface).u8(0x06).u8(kExtensionUnitId)
        .bytes(kExtensionUnitGuid, sizeof kExtensionUnitGuid)
        .u8(uint8_t(std::size(kExtensionSelectors))).u8(1).u8(kProcessingUnitId)
        .u8(1).u8(selectorBits).u8(0);

    // Output terminal: USB streaming.
    w.u8(9).u8(kCsInterface).u8(0x03).u8(kOutputTerminalId).u16(0x0101).u8(0)
        .u8(kExtensionUnitId).u8(0);

    w.patchLength(header + 5, header);
}

// One endpoint; the input header's total length, 4 bytes in, is patched after the format, frame
// and colour descriptors.
void videoStreamingInterface(Writer &w, bool highSpeed)
{
    w.u8(9).u8(kDtInterface).u8(kStreamingInterface).u8(0).u8(1)
        .u8(kClassVideo).u8(kSubclassStreaming).u8(0).u8(0);

    const size_t header = w.mark();
    w.u8(14).u8(kCsInterface).u8(0x01).u8(1).u16(0).u8(kStreamingEndpointAddress).u8(0)
        .u8(kOutputTerminalId).u8(0).u8(0).u8(0).u8(1).u8(0);

    // MJPEG format with one frame size and one frame interval.
    w.u8(11).u8(kCsInterface).u8(0x06).u8(1).u8(1).u8(1).u8(1).u8(0).u8(0).u8(0).u8(0);
    // The two bit-rate fields are width x height x 16 times 5 and times 30; for a 1920x1080 frame
    // the larger is 995,328,000, which still fits in 32 bits.
    w.u8(30).u8(kCsInterface).u8(0x07).u8(1).u8(0).u16(kFrameWidth).u16(kFrameHeight)
        .u32(kFrameWidth * kFrameHeight * 16 * 5).u32(kFrameWidth * kFrameHeight * 16 * 30)
        .u32(kMaxFrameSize).u32(kFrameInterval).u8(1).u32(kFrameInterval);
    // Colour matching: BT.709 primaries, BT.709 transfer, SMPTE 170M matrix.
    w.u8(6).u8(kCsInterface).u8(0x0D).u8(1).u8(1).u8(4);
    w.patchLength(header + 4, header);

    w.u8(7).u8(kDtEndpoint).u8(kStreamingEndpointAddress).u8(0x02).u16(highSpeed ? 512 : 64).u8(0);
}

} // namespace

// Any other family gives nullopt, so the caller can reject it.
std::optional<Branding> brandingOfFamily(int family)
{
    switch (family) {
    case 0: return Branding{0x1D6B, 0x010E, "QX", "KV05-000", ""};
    case 1: return Branding{0x343B, 0x010E, "Velquarin", "Oria KX10", "VQRIG0001"};
    default: return std::nullopt;
    }
}

std::vector<uint8_t> configurationDescriptor(bool highSpeed)
{
    Writer w;
    // Total length zero until patched; two interfaces, configuration value 1; 0xC0 marks the
    // device self-powered, and 50 asks for 100 mA in units of 2 mA.
    w.u8(9).u8(kDtConfig).u16(0).u8(2).u8(1).u8(0).u8(0xC0).u8(50);
    // Groups the two interfaces, starting at the control interface, into one video function.
    w.u8(8).u8(kDtInterfaceAssociation).u8(kControlInterface).u8(2)
        .u8(kClassVideo).u8(kSubclassCollection).u8(0).u8(0);
    videoControlInterface(w);
    videoStreamingInterface(w, highSpeed);
    // The configuration's total length sits at offset 2 and counts every byte from offset 0.
    w.patchLength(2, 0);
    return w.take();
}

// The serial index is 0, which means none, when the branding has no serial; this matches
// stringDescriptor refusing index 3 in that case.
std::vector<uint8_t> deviceDescriptor(const Branding &branding)
{
    Writer w;
    // Miscellaneous class with interface association, as video functions use.
    w.u8(18).u8(kDtDevice).u16(0x0200).u8(0xEF).u8(0x02).u8(0x01).u8(64)
        .u16(branding.vendorId).u16(branding.productId).u16(0x0100)
        .u8(kManufacturerString).u8(kProductString).u8(branding.serial.empty() ? 0 : kSerialString).u8(1);
    return w.take();
}

std::optional<std::vector<uint8_t>> stringDescriptor(const Branding &branding, uint8_t index)
{
    if (index == 0)
        return std::vector<uint8_t>{4, kDtString, 0x09, 0x04};  // US English
    // Index 3 resolves only when there is a serial; every other unknown index gives nullopt.
    const std::string *text = index == kManufacturerString ? &branding.manufacturer
                              : index == kProductString    ? &branding.product
                              : index == kSerialString && !branding.serial.empty() ? &branding.serial
                                                                                   : nullptr;
    if (!text)
        return std::nullopt;
    Writer w;
    // Each char becomes one 16-bit code unit, so the length is 2 plus twice the character count; a
    // 9-character serial gives 20 bytes.
    w.u8(uint8_t(2 + 2 * text->size())).u8(kDtString);
    for (char c : *text)
        w.u16(uint8_t(c));
    return w.take();
}

} // namespace rig
