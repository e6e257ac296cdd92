#include "migration/ParInit.h"

#include <bit>

namespace morvane::ParInit {
namespace {

// Text fields the instrument shows as unset: a run of '.' with no length byte and no terminator.
constexpr std::uint8_t kUnsetText = '.';
// Upper limit word of the conductivity and oxygen ranges (the single 2141192192.0).
constexpr float kRangeTop = 2141192192.0f;

// Builds a default record field by field, little-endian, at compile time.
template <std::size_t N>
class Record {
public:
    // Every other setter ends here. Because the records are constexpr, an offset beyond N stops
    // the build instead of writing past the array.
    constexpr Record& Byte(std::size_t at, std::uint8_t value) {
        bytes_[at] = value;
        return *this;
    }
    // Low byte first whatever the host's byte order: 2958 is 0x0B8E and is stored as 8E 0B.
    constexpr Record& U16(std::size_t at, std::uint16_t value) {
        return Byte(at, static_cast<std::uint8_t>(value)).Byte(at + 1, static_cast<std::uint8_t>(value >> 8));
    }
    constexpr Record& U32(std::size_t at, std::uint32_t value) {
        return U16(at, static_cast<std::uint16_t>(value)).U16(at + 2, static_cast<std::uint16_t>(value >> 16));
    }
    // Stores the bit pattern of the float, not its integer value: 7.0 is 0x40E00000 and becomes 00
    // 00 E0 40.
    constexpr Record& Single(std::size_t at, float value) { return U32(at, std::bit_cast<std::uint32_t>(value)); }
    // Fills exactly the given width: 8 characters at 0x0E end at 0x15, and the next field can
    // start at 0x16.
    constexpr Record& Text(std::size_t at, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i) Byte(at + i, kUnsetText);
        return *this;
    }
    // A 4-byte row: a byte, a 16-bit value, a byte.
    constexpr Record& Row(std::size_t at, std::uint8_t lead, std::uint16_t value, std::uint8_t tail) {
        // The 16-bit value lies at an odd distance from the row's start, which is harmless as it
        // is written by bytes: 0x02, 1000, 0x03 gives 02 E8 03 03.
        return Byte(at, lead).U16(at + 1, value).Byte(at + 3, tail);
    }
    // A 17-byte group: one byte, then four singles.
    constexpr Record& Group(std::size_t at, std::uint8_t lead, float a, float b, float c, float d) {
        // The group at 0x88 has its singles at 0x89, 0x8D, 0x91 and 0x95 and ends at 0x98, so a
        // second group can follow at 0x99.
        return Byte(at, lead).Single(at + 1, a).Single(at + 5, b).Single(at + 9, c).Single(at + 13, d);
    }
    // Returns a copy, as the builder at the head of a chain is a temporary.
    constexpr std::array<std::uint8_t, N> Bytes() const { return bytes_; }

private:
    // The zero start gives gaps between the fields a defined value.
    std::array<std::uint8_t, N> bytes_{};
};

// The conductivity section's run of fields; the CONDI section holds it `base` bytes further on.
template <std::size_t N>
constexpr std::array<std::uint8_t, N> ConductivitySection(std::size_t base) {
    Record<N> r;
    // Offsets are those of the COND section; base moves the whole run, text fields included.
    r.Byte(base + 0x09, 0x00).U32(base + 0x0A, 0).Text(base + 0x0E, 8).Text(base + 0x16, 10).Text(base + 0x20, 10);
    r.Byte(base + 0x2A, 0x00);
    // Eight singles, at 0x2B to 0x47 before base is added; 0x4B is excluded because the two zero
    // words begin there.
    for (std::size_t at = 0x2B; at < 0x4B; at += 4) r.Single(base + at, kRangeTop);
    // The last text field ends at base + 0x66, so N must be at least base + 0x67.
    r.U32(base + 0x4B, 0).U32(base + 0x4F, 0).Text(base + 0x53, 10).Text(base + 0x5D, 10);
    return r.Bytes();
}

}  // namespace

constexpr std::array<std::uint8_t, block::kDeviceBlockSize> kDeviceBlock = Record<block::kDeviceBlockSize>()
                                                                               .U16(0x2F, 5)
                                                                               .U16(0x31, 5)
                                                                               .Byte(0x4F, 0x01)
                                                                               .Byte(0x50, 0x02)
                                                                               .Byte(0x51, 0x01)
                                                                               .Byte(0x52, 0x01)
                                                                               .Byte(0xA8, 0x01)
                                                                               .Byte(0xA9, 0x01)
                                                                               .Bytes();

constexpr std::array<std::uint8_t, block::kModuleTableSize> kModuleTable = Record<block::kModuleTableSize>()
                                                                               .Byte(0x3C, 0x00)
                                                                               .Byte(0x3D, 0x03)
                                                                               .U16(0x3E, 2958)
                                                                               .Byte(0x40, 0x02)
                                                                               .Byte(0x46, 0x00)
                                                                               .Byte(0x47, 0x00)
                                                                               .Byte(0x48, 0x00)
                                                                               .Byte(0x49, 0x01)
                                                                               .Bytes();

// The four values fill 0xC5 to 0xCD without a gap.
constexpr std::array<std::uint8_t, kPhRecordSize> kPhRecord =
    Record<kPhRecordSize>().U16(0xC5, 10).Byte(0xC7, 0x33).Single(0xC8, 1013.0f).U16(0xCC, 3000).Bytes();

constexpr std::array<std::uint8_t, kPhSectionSize> kPhSection = Record<kPhSectionSize>()
                                                                    // added by data version 4.0
                                                                    .Single(0x05, 7.0f)
                                                                    .Single(0x09, 7.0f)
                                                                    .U32(0x66, 0)
                                                                    .Text(0x6A, 8)
                                                                    .Text(0x72, 10)
                                                                    .Text(0x7C, 10)
                                                                    .Byte(0x86, 0x00)
                                                                    .U32(0x87, 0)
                                                                    .U32(0x8B, 0)
                                                                    .Text(0x8F, 10)
                                                                    .Text(0x99, 10)
                                                                    .U32(0xA3, 0)
                                                                    .Text(0xA7, 8)
                                                                    .Byte(0xAF, 0x00)
                                                                    .Byte(0xB0, 0x00)
                                                                    // added by data version 6.0
                                                                    .Byte(0xB1, 0x02)
                                                                    .Byte(0xB2, 0x02)
                                                                    .Byte(0xB3, 0x02)
                                                                    .Byte(0xB4, 0x02)
                                                                    .Byte(0xB5, 0x02)
                                                                    .Byte(0xB6, 0x02)
                                                                    .Byte(0xB8, 0x02)
                                                                    .Byte(0xB9, 0x02)
                                                                    .Byte(0xBA, 0x03)
                                                                    .U16(0xBB, 1000)
                                                                    .Row(0xBD, 0x01, 0, 0x03)
                                                                    .Row(0xC1, 0x01, 0, 0x03)
                                                                    .Row(0xC5, 0x01, 0, 0x03)
                                                                    .Row(0xC9, 0x01, 0, 0x03)
                                                                    .Row(0xCD, 0x02, 1000, 0x03)
                                                                    .Row(0xD1, 0x02, 250, 0x03)
                                                                    .Byte(0xD5, 0x02)
                                                                    .Single(0xD6, 0.05f)
                                                                    .Single(0xDA, 28.0f)
                                                                    .Bytes();

constexpr std::array<std::uint8_t, kCondSectionSize> kCondSection = ConductivitySection<kCondSectionSize>(0);
// The base of 4 matches kCondiShift in the step code; if only one of them changed, fields would be
// filled with bytes of their neighbours.
constexpr std::array<std::uint8_t, kCondiSectionSize> kCondiSection = ConductivitySection<kCondiSectionSize>(4);

constexpr std::array<std::uint8_t, kOxyRecordSize> kOxyRecord = Record<kOxyRecordSize>()
                                                                    .Byte(0xB2, 0x01)
                                                                    .Group(0xB3, 0x01, 0.0f, 0.0f, 120.0f, 120.0f)
                                                                    .Group(0xC4, 0x01, 0.0f, 0.0f, 9999.0f, 9999.0f)
                                                                    .U16(0xD5, 10)
                                                                    .Byte(0xD7, 0x02)
                                                                    .Byte(0xD8, 0x02)
                                                                    .Single(0xD9, 0.0f)
                                                                    .Single(0xDD, 9999.0f)
                                                                    .Bytes();

constexpr std::array<std::uint8_t, kOxySectionSize> kOxySection = Record<kOxySectionSize>()
                                                                      // added by data version 4.0
                                                                      .Byte(0x0D, 0x00)
                                                                      .U32(0x0E, 0)
                                                                      .Text(0x12, 8)
                                                                      .Text(0x1A, 10)
                                                                      .Text(0x24, 10)
                                                                      .Byte(0x2E, 0x00)
                                                                      .Single(0x2F, kRangeTop)
                                                                      .Single(0x33, kRangeTop)
                                                                      .Single(0x37, kRangeTop)
                                                                      .Single(0x3B, kRangeTop)
                                                                      .Single(0x3F, kRangeTop)
                                                                      .Single(0x43, kRangeTop)
                                                                      .U32(0x47, 0)
                                                                      .U32(0x4B, 0)
                                                                      .Text(0x4F, 10)
                                                                      .Text(0x59, 10)
                                                                      .Single(0x63, -60.0f)
                                                                      // added by data version 5.0
                                                                      .Single(0x67, 1.0f)
                                                                      // added by data version 6.0
                                                                      .Byte(0x6B, 0x02)
                                                                      .Byte(0x78, 0x03)
                                                                      .Byte(0x79, 0x02)
                                                                      .Single(0x7A, 0.0f)
                                                                      .Single(0x7E, -1.0f)
                                                                      .Single(0x82, 1.0f)
                                                                      .Byte(0x86, 0x03)
                                                                      .Byte(0x87, 0x02)
                                                                      .Single(0x88, 100000.0f)
                                                                      .Single(0x8C, 28570.0f)
                                                                      .Single(0x90, 350000.0f)
                                                                      .Byte(0x94, 0x03)
                                                                      .Byte(0x95, 0x02)
                                                                      .U16(0x96, 1200)
                                                                      .Byte(0x98, 0x03)
                                                                      .Byte(0x99, 0x02)
                                                                      .Byte(0x9A, 0x02)
                                                                      .Byte(0x9B, 0x03)
                                                                      .U16(0x9C, 1000)
                                                                      .U16(0x9E, 1000)
                                                                      .Row(0xA0, 0x01, 0, 0x03)
                                                                      .Row(0xA4, 0x01, 0, 0x03)
                                                                      .Row(0xA8, 0x01, 0, 0x03)
                                                                      .Row(0xAC, 0x01, 9999, 0x03)
                                                                      .Bytes();

// The fields up to 0xA9 belong to 4.0, the single at 0xAA to 5.0 and the one at 0xAE to 6.0.
constexpr std::array<std::uint8_t, kCalc129RecordSize> kCalc129Record =
    Record<kCalc129RecordSize>()
        .Byte(0x86, 0x02)
        .Byte(0x87, 0x02)
        .Group(0x88, 0x02, 0.0f, 0.0f, 0.5f, 0.5f)
        .Group(0x99, 0x02, -2.0f, -2.0f, 16.0f, 16.0f)
        .Single(0xAA, 243.0f)
        .Single(0xAE, 3.0f)
        .Bytes();

constexpr std::array<std::uint8_t, kCalc130RecordSize> kCalc130Record =
    Record<kCalc130RecordSize>()
        .Byte(0x62, 0x01)
        .Byte(0x63, 0x00)
        .Group(0x64, 0x02, -150.0f, -150.0f, 150.0f, 150.0f)
        .Group(0x75, 0x02, -9999.0f, -9999.0f, 9999.0f, 9999.0f)
        .Bytes();

// The first word needs U32: Single would convert 0xFFFFFFFF to the number 4294967296.0 and store
// the pattern 0x4F800000 instead.
constexpr std::array<std::uint8_t, kCalc131RecordSize> kCalc131Record =
    Record<kCalc131RecordSize>()
        .U32(0x00, 0xFFFFFFFF)
        .U32(0x04, 0)
        .Byte(0x08, 0x01)
        .Byte(0x09, 0x01)
        .Byte(0x0A, 0x01)
        .Byte(0x0B, 0x01)
        .Group(0x0C, 0x02, -200.0f, -200.0f, 200.0f, 200.0f)
        .Group(0x1D, 0x02, -4000.0f, -4000.0f, 4000.0f, 4000.0f)
        .Group(0x2E, 0x02, -150.0f, -150.0f, 150.0f, 150.0f)
        .Group(0x3F, 0x02, -2000.0f, -2000.0f, 2000.0f, 2000.0f)
        .Bytes();

// The zeros match the builder's start value but still matter, as copying them clears whatever the
// image held in these three bytes.
constexpr std::array<std::uint8_t, kCalc131SectionSize> kCalc131Section =
    Record<kCalc131SectionSize>().Byte(0x00, 0x00).Byte(0x01, 0x00).Byte(0x02, 0x00).Bytes();

}  // namespace morvane::ParInit
