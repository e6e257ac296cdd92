#pragma once

#include <cstdint>

namespace morvane {

// What happened to the file in hand. Values other than 0 are failures,
// except kUpToDate, kConverted and kWouldConvert, which a run sets at a file's end.
using RunStatus = std::int32_t;

namespace status {
inline constexpr RunStatus kOk = 0;
inline constexpr RunStatus kUpToDate = 1;
inline constexpr RunStatus kConverted = 2;
// A check found that the file would be converted; nothing was written.
inline constexpr RunStatus kWouldConvert = 3;
inline constexpr RunStatus kShortFile = 0x200;
inline constexpr RunStatus kChecksumError = 0x400;
inline constexpr RunStatus kUnknownKind = 0x800;
inline constexpr RunStatus kCannotOpen = 0x1000;
inline constexpr RunStatus kCannotSave = 0x10000;
// The migration met a value it cannot convert; the file is left as it was.
inline constexpr RunStatus kConversionError = 0x20000;
// The copy of the original could not be kept, so the file was not converted.
inline constexpr RunStatus kBackupFailed = 0x40000;
// Something unforeseen went wrong while the file was treated (a fault of the
// program, not of the file); the file is left as it was.
inline constexpr RunStatus kInternalError = 0x80000;
}  // namespace status

}  // namespace morvane
