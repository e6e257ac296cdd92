#pragma once

#include <cstdint>

namespace morvane {

// A positive factor held with a 64-bit significand: significand × 2^exponent.
struct ExtendedFactor {
    std::uint64_t significand;  // top bit set
    int exponent;
};

// 0.9 and 1.03 to the nearest 64-bit significand, as the instrument's
// firmware holds them when it derives the limits from a slope.
inline constexpr ExtendedFactor kNineTenths{0xE666666666666666u, -64};
inline constexpr ExtendedFactor kOnePointZeroThree{0x83D70A3D70A3D70Au, -63};

// value × factor, rounded first to a 64-bit significand and then to single,
// both to nearest with ties to even, with subnormal results rounded at the
// single's fixed lowest bit. The same bits on every platform; an overflowing
// product gives infinity. Infinities and NaNs pass through unchanged.
float MultiplyExtended(float value, ExtendedFactor factor);

}  // namespace morvane
