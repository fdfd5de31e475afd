/*
 * Writes a complete baseline JPEG of one colour by hand: start of image, a comment, a quantisation
 * table of ones, a 4:2:0 frame header, the four standard Huffman tables, a scan and the end of
 * image. Every block in the scan holds only a DC difference and an end-of-block code.
 * FlatComponent therefore precomputes the three codes it needs, and BitWriter packs them most
 * significant bit first with byte stuffing. Only the first block of each component carries a
 * nonzero difference; every later block repeats its predecessor's DC value and so sends a zero
 * difference.
 */
#include "flat_jpeg.h"

#include <cstdlib>

namespace rig {

namespace {

// Laid out as a DHT table entry: the class/id byte, the sixteen code counts, then the symbols in
// code order.
struct HuffmanTable {
    uint8_t classAndId;  // Tc << 4 | Th
    uint8_t counts[16];  // codes of each length, 1 to 16 bits
    std::vector<uint8_t> symbols;
};

// The typical tables of the JPEG standard (ITU-T T.81, annex K.3).
const HuffmanTable kLumaDc{0x00, {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
                           {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
const HuffmanTable kChromaDc{0x01, {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
                             {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
const HuffmanTable kLumaAc{
    0x10, {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
    {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71,
     0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72,
     0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37,
     0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
     0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
     0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3,
     0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
     0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
     0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}};
const HuffmanTable kChromaAc{
    0x11, {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
    {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22,
     0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1,
     0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36,
     0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58,
     0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
     0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a,
     0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba,
     0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda,
     0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}};

// In an AC table, symbol 0x00 is end of block: all of the block's remaining coefficients are zero.
constexpr uint8_t kEndOfBlock = 0x00;

struct Code {
    uint16_t bits = 0;
    int length = 0;
};

// The canonical code of `symbol`: codes count up within a length and
// double from one length to the next.
Code codeOf(const HuffmanTable &table, uint8_t symbol)
{
    // Example with kLumaDc: length 1 has no codes, so code just shifts; symbol 0 gets 00 at length
    // 2; code becomes 010, and symbols 1 to 5 get 010 to 110 at length 3.
    uint16_t code = 0;
    size_t k = 0;
    for (int length = 1; length <= 16; ++length, code <<= 1) {
        for (int i = 0; i < table.counts[length - 1]; ++i, ++k, ++code)
            if (table.symbols[k] == symbol)
                return {code, length};
    }
    // A symbol missing from the table gives length 0, which put() writes as nothing.
    return {};
}

// Entropy-coded bits, most significant first, with a zero byte stuffed
// after every 0xFF so that no marker appears inside the scan.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t> &out) : m_out(out) {}
    // Writes the low `length` bits of `bits`, highest first.
    void put(uint32_t bits, int length)
    {
        for (int i = length - 1; i >= 0; --i)
            putBit((bits >> i) & 1);
    }
    void put(Code code) { put(code.bits, code.length); }
    // Pads the last byte with one bits, as the standard asks.
    void flush()
    {
        // Completes a partial byte with 1 bits; when no bits are pending, nothing is written.
        while (m_count)
            putBit(1);
    }

private:
    void putBit(uint32_t bit)
    {
        m_byte = uint8_t(m_byte << 1 | bit);
        // m_count is the number of bits held in m_byte; the byte is emitted only once it reaches
        // 8.
        if (++m_count < 8)
            return;
        m_out.push_back(m_byte);
        if (m_byte == 0xFF)
            m_out.push_back(0x00);
        m_byte = 0;
        m_count = 0;
    }

    std::vector<uint8_t> &m_out;
    uint8_t m_byte = 0;
    int m_count = 0;
};

// One component's blocks: only the first differs from its predictor (zero).
struct FlatComponent {
    // Sample 200 gives 8 * 72 = 576, the DC coefficient of a constant 8x8 block, which a quantiser
    // of 1 leaves unchanged.
    int dc;  // the level-shifted sample times 8, as the DCT's DC coefficient
    Code firstDcCategory;
    Code zeroDc;
    Code endOfBlock;

    FlatComponent(uint8_t sample, const HuffmanTable &dcTable, const HuffmanTable &acTable)
        : dc(8 * (int(sample) - 128))
        , firstDcCategory(codeOf(dcTable, uint8_t(category(dc))))
        , zeroDc(codeOf(dcTable, 0))
        , endOfBlock(codeOf(acTable, kEndOfBlock))
    {
    }

    // The JPEG size category, the bit count of |value|: 576 gives 10, and 0 gives 0.
    static int category(int value)
    {
        int bits = 0;
        for (int magnitude = std::abs(value); magnitude; magnitude >>= 1)
            ++bits;
        return bits;
    }

    // DC is coded as the difference from the previous block of the same component, so after the
    // first block the difference is always zero.
    void putBlock(BitWriter &w, bool first) const
    {
        if (first) {
            // Example: dc = -512 is category 10 and is sent as -512 + 1024 - 1 = 511, i.e.
            // 0111111111; the leading 0 marks it as negative.
            const int bits = category(dc);
            w.put(firstDcCategory);
            // Negative values are sent as value - 1 in `bits` bits.
            w.put(uint32_t(dc < 0 ? dc + (1 << bits) - 1 : dc), bits);
        } else {
            w.put(zeroDc);
        }
        w.put(endOfBlock);
    }
};

// The big-endian length counts its own two bytes plus the body, but not the marker.
void putSegment(std::vector<uint8_t> &out, uint8_t marker, const std::vector<uint8_t> &body)
{
    const size_t length = body.size() + 2;
    out.insert(out.end(), {0xFF, marker, uint8_t(length >> 8), uint8_t(length)});
    out.insert(out.end(), body.begin(), body.end());
}

void putHuffmanTable(std::vector<uint8_t> &body, const HuffmanTable &table)
{
    body.push_back(table.classAndId);
    body.insert(body.end(), std::begin(table.counts), std::end(table.counts));
    body.insert(body.end(), table.symbols.begin(), table.symbols.end());
}

} // namespace

std::vector<uint8_t> flatJpeg(uint16_t width, uint16_t height, YCbCr colour, const std::string &comment)
{
    std::vector<uint8_t> out{0xFF, 0xD8};  // start of image
    putSegment(out, 0xFE, std::vector<uint8_t>(comment.begin(), comment.end()));

    // Sixty-four ones follow the precision/id byte, so every coefficient is divided by 1 and the
    // DC values decode exactly.
    std::vector<uint8_t> quantisation(65, 1);
    quantisation[0] = 0x00;  // 8-bit table 0
    putSegment(out, 0xDB, quantisation);

    // Baseline frame: luma sampled 2x2, both chroma components 1x1, one table.
    putSegment(out, 0xC0, {8, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width), 3,
                           1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0});

    std::vector<uint8_t> tables;
    // Each table brings its own class/id byte, so all four can share one DHT segment.
    for (const HuffmanTable *table : {&kLumaDc, &kLumaAc, &kChromaDc, &kChromaAc})
        putHuffmanTable(tables, *table);
    putSegment(out, 0xC4, tables);

    // Three components: luma uses DC/AC tables 0 and both chroma components use tables 1; spectral
    // range 0 to 63 with no successive approximation, as baseline requires.
    putSegment(out, 0xDA, {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0});
    const FlatComponent luma(colour.y, kLumaDc, kLumaAc);
    const FlatComponent blue(colour.cb, kChromaDc, kChromaAc);
    const FlatComponent red(colour.cr, kChromaDc, kChromaAc);
    BitWriter w(out);
    // Rounded up at both edges: 1920x1080 gives 120 x 68 = 8160 units.
    const int units = ((width + 15) / 16) * ((height + 15) / 16);  // 16x16 pixels each
    for (int unit = 0; unit < units; ++unit) {
        // Each unit sends four luma blocks, then one Cb and one Cr block, as the 2x2 and 1x1
        // sampling factors set.
        for (int block = 0; block < 4; ++block)
            luma.putBlock(w, unit == 0 && block == 0);
        blue.putBlock(w, unit == 0);
        red.putBlock(w, unit == 0);
    }
    // Flushed before the end-of-image marker so that the marker starts on a byte boundary.
    w.flush();
    out.insert(out.end(), {0xFF, 0xD9});  // end of image
    return out;
}

} // namespace rig
