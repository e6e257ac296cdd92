#include "image/Crc16.h"

#include "image/DataImage.h"

namespace morvane {
namespace {

// Slicing tables: kSlices[n][b] is the CRC contribution of byte b followed by n zero bytes.
constexpr std::array<std::array<std::uint16_t, 256>, 8> MakeSlices() {
    std::array<std::array<std::uint16_t, 256>, 8> slices{};
    slices[0] = kCrcTable;
    for (int n = 1; n < 8; ++n)
        for (unsigned b = 0; b < 256; ++b) {
            const std::uint16_t prev = slices[n - 1][b];
            slices[n][b] = static_cast<std::uint16_t>(kCrcTable[prev & 0xFFu] ^ (prev >> 8));
        }
    return slices;
}

constexpr auto kSlices = MakeSlices();

}  // namespace

std::uint16_t CrcBytewise(std::span<const std::uint8_t> bytes, std::uint16_t crc) {
    for (std::uint8_t b : bytes) crc = CrcUpdate(b, crc);
    return crc;
}

std::uint16_t Crc(std::span<const std::uint8_t> bytes, std::uint16_t crc) {
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    // Eight bytes per step: the running CRC only touches the first two.
    while (n >= 8) {
        const unsigned b0 = p[0] ^ (crc & 0xFFu);
        const unsigned b1 = p[1] ^ (crc >> 8);
        crc = static_cast<std::uint16_t>(kSlices[7][b0] ^ kSlices[6][b1] ^ kSlices[5][p[2]] ^ kSlices[4][p[3]] ^
                                         kSlices[3][p[4]] ^ kSlices[2][p[5]] ^ kSlices[1][p[6]] ^ kSlices[0][p[7]]);
        p += 8;
        n -= 8;
    }
    while (n--) crc = CrcUpdate(*p++, crc);
    return crc;
}

std::uint16_t ImageChecksum(const DataImage& image) {
    return Crc(image.Span(block::kChecksummedFrom, kImageSize - block::kChecksummedFrom));
}

std::uint16_t StoredChecksum(const DataImage& image) { return image.U16(block::kChecksum); }

void StoreChecksum(DataImage& image) { image.SetU16(block::kChecksum, ImageChecksum(image)); }

}  // namespace morvane
