#pragma once

// What the POSIX and the Windows hash code share; not part of the platform
// layer's interface.
#include <cstdint>
#include <span>
#include <string>

namespace morvane::platform {

inline std::string HexOf(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0x0F];
    }
    return hex;
}

}  // namespace morvane::platform
