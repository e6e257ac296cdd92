#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace morvane {

class DataImage;

// CRC-16/KERMIT: reflected polynomial 0x8408 (0x1021), init 0, no final XOR.
inline constexpr std::uint16_t kCrcPolynomialReflected = 0x8408;

constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned k = 0; k < 256; ++k) {
        unsigned value = k;
        for (int bit = 0; bit < 8; ++bit) value = (value & 1u) ? (value >> 1) ^ kCrcPolynomialReflected : value >> 1;
        table[k] = static_cast<std::uint16_t>(value);
    }
    return table;
}

inline constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();

constexpr std::uint16_t CrcUpdate(std::uint8_t byte, std::uint16_t crc) {
    return static_cast<std::uint16_t>(kCrcTable[(crc ^ byte) & 0xFFu] ^ (crc >> 8));
}

// The byte-at-a-time reference form; kept for tests and as the definition.
std::uint16_t CrcBytewise(std::span<const std::uint8_t> bytes, std::uint16_t crc = 0);

// Same result as CrcBytewise, several bytes per step.
std::uint16_t Crc(std::span<const std::uint8_t> bytes, std::uint16_t crc = 0);

// The forms Crc may take; it takes the widest the processor runs. Each gives
// the result of CrcBytewise, for any length and starting value.
enum class CrcForm {
    Sliced,   // eight bytes per step through tables, any processor
    Fold128,  // carry-less multiplication, 16-byte registers (PCLMULQDQ)
    Fold256,  // carry-less multiplication, 32-byte registers (AVX2 VPCLMULQDQ)
    Fold512,  // carry-less multiplication, 64-byte registers (AVX-512 VPCLMULQDQ)
};
bool CrcFormAvailable(CrcForm form);
// Crc in the given form; an unavailable form, or a run too short for it, goes the sliced way.
std::uint16_t CrcIn(CrcForm form, std::span<const std::uint8_t> bytes, std::uint16_t crc = 0);

// Checksum over image bytes 0x0002-0x3FFF, as stored at 0x0000 (low) and 0x0001 (high).
std::uint16_t ImageChecksum(const DataImage& image);
std::uint16_t StoredChecksum(const DataImage& image);
void StoreChecksum(DataImage& image);

}  // namespace morvane
