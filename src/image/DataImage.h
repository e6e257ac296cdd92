/*
 * Keeps one file image in memory and gives typed access to it by byte offset. The block constants
 * and slot functions supply the offsets, and the accessors build and split values byte by byte, so
 * host byte order and alignment do not matter. Signed and float access goes through the 32-bit
 * unsigned pair, whose bounds check throws. The setters leave the stored checksum alone, so it has
 * to be stored again after the last change.
 */
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>

namespace morvane {

// Size of every backup and parameter-set file the instrument writes.
inline constexpr std::size_t kImageSize = 0x4000;

// Block map of an image. The records that exist once in each half lie
// kUpperHalf above their lower copy; a record's shared section (its last
// 224 bytes) is only meaningful in the lower copy.
namespace block {
inline constexpr std::size_t kChecksum = 0x0000;
inline constexpr std::size_t kMajorDigit = 0x0002;
inline constexpr std::size_t kMinorDigit = 0x0004;
inline constexpr std::size_t kKindByte = 0x0006;
// The sum starts just past its own two bytes, so storing it does not alter the range it covers.
inline constexpr std::size_t kChecksummedFrom = 0x0002;

inline constexpr std::size_t kDeviceBlock = 0x0040;
inline constexpr std::size_t kDeviceBlockSize = 170;
inline constexpr std::size_t kGeneralRecordLower = 0x0100;
inline constexpr std::size_t kGeneralRecordUpper = 0x2100;
// 0x0100 + 0x700 = 0x0800, exactly where the module records begin.
inline constexpr std::size_t kGeneralRecordSize = 0x700;
inline constexpr std::size_t kLowerTailBlock = 0x1C00;
inline constexpr std::size_t kUpperTailBlock = 0x3C00;
// The tails close the halves: 0x1C00 + 0x400 = 0x2000 and 0x3C00 + 0x400 = 0x4000, the image size.
inline constexpr std::size_t kTailBlockSize = 0x400;

inline constexpr std::size_t kUpperHalf = 0x2000;
inline constexpr std::size_t kRecordSize = 0x400;
// 0x320 + 224 = 0x400, so the section ends with its record.
inline constexpr std::size_t kSharedSectionOffset = 0x320;  // within the lower copy
inline constexpr std::size_t kSharedSectionSize = 224;

inline constexpr int kModuleSlots = 3;
inline constexpr int kCalcSlots = 2;
// Three module records fill 0x0800-0x13FF and two calc records 0x1400-0x1BFF; a change to a slot
// count or the record size would run into the next block.
inline constexpr std::size_t kModuleRecordLower = 0x0800;
inline constexpr std::size_t kCalcRecordLower = 0x1400;

inline constexpr std::size_t kFrontSerial = 0x2002;
inline constexpr std::size_t kModuleTable = 0x2040;
inline constexpr std::size_t kModuleTableSize = 74;
inline constexpr std::size_t kModuleEntryStride = 8;   // per module slot in the table
inline constexpr std::size_t kModuleSerialInEntry = 4;
// Three module entries of 8 bytes take 0x18, so the calc codes follow directly, at 0x2058 and
// 0x205A.
inline constexpr std::size_t kCalcCodeInTable = 0x18;
inline constexpr std::size_t kCalcEntryStride = 2;

// Slots count from 0 and are not checked here: slot 2 gives 0x1000, while 3 would already give the
// first calc record.
constexpr std::size_t ModuleRecordLower(int slot) { return kModuleRecordLower + kRecordSize * slot; }
constexpr std::size_t ModuleRecordUpper(int slot) { return ModuleRecordLower(slot) + kUpperHalf; }
constexpr std::size_t ModuleSharedSection(int slot) { return ModuleRecordLower(slot) + kSharedSectionOffset; }
constexpr std::size_t CalcRecordLower(int slot) { return kCalcRecordLower + kRecordSize * slot; }
constexpr std::size_t CalcRecordUpper(int slot) { return CalcRecordLower(slot) + kUpperHalf; }
constexpr std::size_t CalcSharedSection(int slot) { return CalcRecordLower(slot) + kSharedSectionOffset; }
constexpr std::size_t ModuleCodeAt(int slot) { return kModuleTable + kModuleEntryStride * slot; }
constexpr std::size_t ModuleSerialAt(int slot) { return ModuleCodeAt(slot) + kModuleSerialInEntry; }
constexpr std::size_t CalcCodeAt(int slot) { return kModuleTable + kCalcCodeInTable + kCalcEntryStride * slot; }
}  // namespace block

inline constexpr std::uint8_t kKindBackup = 'B';
inline constexpr std::uint8_t kKindParameterSet = 'P';

// The 16,384 bytes of one file in work. All multi-byte values are stored
// little-endian whatever the host; reals are IEEE 754 singles.
class DataImage {
public:
    using Bytes = std::array<std::uint8_t, kImageSize>;

    // A std::array member is otherwise left with indeterminate bytes, which a comparison or a
    // partial load would then expose.
    DataImage() { bytes_.fill(0); }

    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    static constexpr std::size_t size() { return kImageSize; }
    Bytes& bytes() { return bytes_; }
    const Bytes& bytes() const { return bytes_; }
    // Not bounds-checked: offset + length must stay within kImageSize, and the view must not
    // outlive the image.
    std::span<std::uint8_t> Span(std::size_t offset, std::size_t length) { return {bytes_.data() + offset, length}; }
    std::span<const std::uint8_t> Span(std::size_t offset, std::size_t length) const {
        return {bytes_.data() + offset, length};
    }

    std::uint8_t U8(std::size_t offset) const { return bytes_.at(offset); }
    void SetU8(std::size_t offset, std::uint8_t value) { bytes_.at(offset) = value; }

    std::uint16_t U16(std::size_t offset) const {
        Check(offset, 2);
        return static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
    }
    void SetU16(std::size_t offset, std::uint16_t value) {
        Check(offset, 2);
        bytes_[offset] = static_cast<std::uint8_t>(value);
        bytes_[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    }

    std::uint32_t U32(std::size_t offset) const {
        Check(offset, 4);
        // Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 as an
        // int would reach the sign bit.
        return static_cast<std::uint32_t>(bytes_[offset]) | (static_cast<std::uint32_t>(bytes_[offset + 1]) << 8) |
               (static_cast<std::uint32_t>(bytes_[offset + 2]) << 16) |
               (static_cast<std::uint32_t>(bytes_[offset + 3]) << 24);
    }
    void SetU32(std::size_t offset, std::uint32_t value) {
        Check(offset, 4);
        for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }

    std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
    void SetI32(std::size_t offset, std::int32_t value) { SetU32(offset, static_cast<std::uint32_t>(value)); }

    // The bit pattern is moved, not the numeric value converted: 1.0f is stored as 00 00 80 3F.
    float F32(std::size_t offset) const { return std::bit_cast<float>(U32(offset)); }
    void SetF32(std::size_t offset, float value) { SetU32(offset, std::bit_cast<std::uint32_t>(value)); }

    // The whole length is checked before the first byte is copied, so a throw leaves the image
    // unchanged. The source must not overlap the destination, as memcpy requires.
    void Write(std::size_t offset, std::span<const std::uint8_t> source) {
        Check(offset, source.size());
        std::memcpy(bytes_.data() + offset, source.data(), source.size());
    }

    bool operator==(const DataImage&) const = default;

private:
    static void Check(std::size_t offset, std::size_t width) {
        // Subtracting, rather than adding offset and width, keeps a huge width from wrapping
        // round. Offset 0x3FFF with width 2 throws, as only 1 byte is left; offset 0x4000 with
        // width 0 passes.
        if (offset > kImageSize || width > kImageSize - offset) throw std::out_of_range("image offset out of range");
    }

    Bytes bytes_;
};

// The version code: low nibble of the major digit, then low nibble of the
// minor digit. '6','0' gives 0x60.
inline std::uint8_t VersionCodeOf(const DataImage& image) {
    return static_cast<std::uint8_t>(((image.U8(block::kMajorDigit) & 0x0F) << 4) |
                                     (image.U8(block::kMinorDigit) & 0x0F));
}

}  // namespace morvane
