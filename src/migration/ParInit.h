#pragma once

// The constant default records: one per kind of target, each laid out like
// the block, record or section it serves. A step copies a field it fills from
// the same offset of its default record; bytes no step copies are zero.
#include <array>
#include <cstddef>
#include <cstdint>

#include "image/DataImage.h"

namespace morvane::ParInit {

inline constexpr std::size_t kPhRecordSize = 0xCE;
inline constexpr std::size_t kPhSectionSize = 0xDE;
inline constexpr std::size_t kCondSectionSize = 0x67;
inline constexpr std::size_t kCondiSectionSize = 0x6B;
inline constexpr std::size_t kOxyRecordSize = 0xE1;
inline constexpr std::size_t kOxySectionSize = 0xB2;
inline constexpr std::size_t kCalc129RecordSize = 0xB2;
inline constexpr std::size_t kCalc130RecordSize = 0x86;
inline constexpr std::size_t kCalc131RecordSize = 0x50;
inline constexpr std::size_t kCalc131SectionSize = 0x03;

extern const std::array<std::uint8_t, block::kDeviceBlockSize> kDeviceBlock;
extern const std::array<std::uint8_t, block::kModuleTableSize> kModuleTable;
extern const std::array<std::uint8_t, kPhRecordSize> kPhRecord;
extern const std::array<std::uint8_t, kPhSectionSize> kPhSection;
extern const std::array<std::uint8_t, kCondSectionSize> kCondSection;
extern const std::array<std::uint8_t, kCondiSectionSize> kCondiSection;
extern const std::array<std::uint8_t, kOxyRecordSize> kOxyRecord;
extern const std::array<std::uint8_t, kOxySectionSize> kOxySection;
extern const std::array<std::uint8_t, kCalc129RecordSize> kCalc129Record;
extern const std::array<std::uint8_t, kCalc130RecordSize> kCalc130Record;
extern const std::array<std::uint8_t, kCalc131RecordSize> kCalc131Record;
extern const std::array<std::uint8_t, kCalc131SectionSize> kCalc131Section;

}  // namespace morvane::ParInit
