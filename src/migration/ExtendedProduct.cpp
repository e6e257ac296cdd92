#include "migration/ExtendedProduct.h"

#include <bit>

namespace morvane {
namespace {

constexpr int kSingleFraction = 23;  // stored fraction bits
constexpr int kSingleExponentBias = 127;
constexpr std::uint32_t kSingleExponentMax = 0xFF;  // infinities and NaNs
constexpr std::uint32_t kSingleSign = 0x80000000u;
constexpr std::uint32_t kSingleHidden = 1u << kSingleFraction;
constexpr std::uint32_t kSingleFractionMask = kSingleHidden - 1;
// A single's value is significand × 2^(exponent field − kSingleScale); subnormals use exponent field 1.
constexpr int kSingleScale = kSingleExponentBias + kSingleFraction;
constexpr int kSingleLowestBit = 1 - kSingleScale;  // 2^-149

// x >> shift, rounded to nearest with ties to even; 0 < shift < 64.
std::uint64_t RoundShift(std::uint64_t x, int shift) {
    const std::uint64_t kept = x >> shift;
    const std::uint64_t rest = x & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    return (rest > half || (rest == half && (kept & 1))) ? kept + 1 : kept;
}

// Rounds q × 2^scale (q > 0) to single precision, nearest, ties to even.
std::uint32_t RoundToSingle(std::uint64_t q, int scale) {
    const int top = scale + std::bit_width(q) - 1;  // value lies in [2^top, 2^(top+1))
    int lowest = top - kSingleFraction;             // weight of the single's last bit
    if (lowest < kSingleLowestBit) lowest = kSingleLowestBit;
    const int shift = lowest - scale;
    std::uint64_t r;
    if (shift <= 0)
        r = q << -shift;  // exact: q has no more bits than the single keeps
    else if (shift < 64)
        r = RoundShift(q, shift);
    else
        r = (shift == 64 && q > (std::uint64_t{1} << 63)) ? 1 : 0;  // below half of the lowest bit: zero
    if (r == std::uint64_t{2} * kSingleHidden) {                    // rounding carried into a new bit
        r >>= 1;
        ++lowest;
    }
    if (r < kSingleHidden) return static_cast<std::uint32_t>(r);  // subnormal or zero
    const int exponentField = lowest + kSingleScale;
    if (exponentField >= static_cast<int>(kSingleExponentMax)) return kSingleExponentMax << kSingleFraction;
    return (static_cast<std::uint32_t>(exponentField) << kSingleFraction) |
           (static_cast<std::uint32_t>(r) & kSingleFractionMask);
}

}  // namespace

float MultiplyExtended(float value, ExtendedFactor factor) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t sign = bits & kSingleSign;
    const std::uint32_t exponentField = (bits >> kSingleFraction) & kSingleExponentMax;
    const std::uint32_t fraction = bits & kSingleFractionMask;
    if (exponentField == kSingleExponentMax) return value;
    if (exponentField == 0 && fraction == 0) return value;  // ±0 times a positive factor

    const std::uint32_t m = exponentField ? (fraction | kSingleHidden) : fraction;
    int scale = (exponentField ? static_cast<int>(exponentField) : 1) - kSingleScale + factor.exponent;

    // Exact product m × significand (at most 88 bits) as hi:lo.
    constexpr std::uint64_t kLow32 = 0xFFFFFFFFu;
    const std::uint64_t low = (factor.significand & kLow32) * m;
    const std::uint64_t middle = (factor.significand >> 32) * m + (low >> 32);
    const std::uint64_t hi = middle >> 32;
    std::uint64_t lo = (middle << 32) | (low & kLow32);

    // Round to a 64-bit significand.
    if (hi != 0) {
        const int shift = std::bit_width(hi);
        const std::uint64_t rest = lo & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        std::uint64_t kept = (hi << (64 - shift)) | (lo >> shift);
        scale += shift;
        if (rest > half || (rest == half && (kept & 1))) {
            if (++kept == 0) {  // all ones rounded up to 2^64
                kept = std::uint64_t{1} << 63;
                ++scale;
            }
        }
        lo = kept;
    }
    return std::bit_cast<float>(sign | RoundToSingle(lo, scale));
}

}  // namespace morvane
