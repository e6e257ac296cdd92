// The limits derived from a slope: B x 0.9 and B x 1.03 with a 64-bit
// significand, then rounded to single, the same bits on every platform.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "migration/ExtendedProduct.h"

namespace morvane {
namespace {

// Pins the exact single-precision bits that MultiplyExtended gives for the factors 0.9 and 1.03.
// Times feeds it raw bit patterns from a fixed table that covers ties, subnormals, signs and
// overflow, and a NaN input has its own test because only its being NaN matters. Where long double
// has a 64-bit significand, random singles are also multiplied by the x87 unit and both results
// compared bit for bit.
struct ProductCase {
    std::uint32_t in;
    std::uint32_t times090;
    std::uint32_t times103;
    const char* what;
};

// For a subnormal the bit pattern is itself the count of 2^-149 units, so these rows can be
// checked by hand: 0x0F is 15, 15 x 0.9 = 13.5 is a tie and goes to the even 14 (0x0E), while 15 x
// 1.03 = 15.45 goes to 15.
constexpr ProductCase kProducts[] = {
    {0x426CCCCD, 0x42551EB8, 0x4273E76D, "59.2 gives 53.28 and 60.976"},
    {0x42480000, 0x42340000, 0x424E0000, "50.0 gives 45.0 and 51.5"},
    {0xC2C80000, 0xC2B40000, 0xC2CE0000, "-100.0 keeps its sign"},
    {0x3F800001, 0x3F666668, 0x3F83D70B, "just above 1"},
    {0x3F7FFFFF, 0x3F666666, 0x3F83D70A, "just below 1"},
    {0x00000000, 0x00000000, 0x00000000, "+0.0"},
    {0x80000000, 0x80000000, 0x80000000, "-0.0"},
    {0x00000001, 0x00000001, 0x00000001, "smallest subnormal"},
    {0x0000000F, 0x0000000E, 0x0000000F, "subnormal: 13.5 after the 64-bit step rounds to even 14"},
    {0x00000032, 0x0000002D, 0x00000034, "subnormal: 51.5 after the 64-bit step rounds to even 52"},
    {0x00000064, 0x0000005A, 0x00000067, "subnormal 100"},
    {0x00400000, 0x0039999A, 0x0041EB85, "subnormal 2^-127"},
    {0x00FFFFFF, 0x00E66666, 0x0103D70A, "near the smallest normal: 0.9 falls below it, 1.03 rises above"},
    {0x80800000, 0x80733333, 0x8083D70A, "negative smallest normal"},
    {0x4B7FFFFF, 0x4B666666, 0x4B83D70A, "largest single with a unit last bit"},
    {0x7F788B2E, 0x7F5FB076, 0x7F7FFFFF, "largest single whose 1.03 product is finite"},
    {0x7F788B2F, 0x7F5FB077, 0x7F800000, "1.03 product overflows"},
    {0x7F7FFFFF, 0x7F666666, 0x7F800000, "largest single"},
    {0x7F800000, 0x7F800000, 0x7F800000, "infinity passes through"},
    {0xFF800000, 0xFF800000, 0xFF800000, "-infinity passes through"},
};

// Results are compared as integers because a float comparison treats -0.0 and +0.0 as equal and
// would miss a lost sign.
std::uint32_t Times(std::uint32_t in, ExtendedFactor factor) {
    return std::bit_cast<std::uint32_t>(MultiplyExtended(std::bit_cast<float>(in), factor));
}

TEST(ExtendedProduct, GivesTheBitsOfTheTable) {
    for (const ProductCase& c : kProducts) {
        EXPECT_EQ(Times(c.in, kNineTenths), c.times090) << c.what;
        EXPECT_EQ(Times(c.in, kOnePointZeroThree), c.times103) << c.what;
    }
}

TEST(ExtendedProduct, NanStaysNan) {
    EXPECT_TRUE(std::isnan(MultiplyExtended(std::bit_cast<float>(0x7FC00001u), kNineTenths)));
}

#if defined(__GNUC__) && defined(__x86_64__) && __LDBL_MANT_DIG__ == 64
// The x87 unit forms the product with exactly this 64-bit significand, then
// the cast rounds it to single: the reference the integer arithmetic must match.
float X87Times(float value, long double factor) {
    // The volatile store makes the product exist as a long double, rounded to 64 bits, before the
    // cast rounds it a second time; folding both steps into one could change ties.
    const volatile long double product = static_cast<long double>(value) * factor;
    return static_cast<float>(product);
}

TEST(ExtendedProduct, MatchesX87ExtendedPrecisionOverRandomSingles) {
    // Rebuilds each factor as significand x 2^exponent. A 64-bit significand fits a long double
    // exactly and ldexp only moves the exponent, so both sides multiply by the same number.
    const long double factors[] = {std::ldexp(static_cast<long double>(kNineTenths.significand), kNineTenths.exponent),
                                   std::ldexp(static_cast<long double>(kOnePointZeroThree.significand),
                                              kOnePointZeroThree.exponent)};
    // Must keep the order of factors, since f indexes both arrays.
    const ExtendedFactor exact[] = {kNineTenths, kOnePointZeroThree};
    // The fixed seed gives the same inputs on each run, so a reported mismatch can be reproduced.
    std::mt19937 random(20240601);
    int mismatches = 0;
    for (int i = 0; i < 4'000'000; ++i) {
        std::uint32_t bits = random();
        // The mask keeps the sign, the fraction and the lowest exponent bit, which leaves an
        // exponent field of 0 or 1.
        if (i % 8 == 0) bits &= 0x80FFFFFFu;  // many subnormal and smallest-normal inputs
        const float value = std::bit_cast<float>(bits);
        if (std::isnan(value)) continue;
        for (int f = 0; f < 2; ++f) {
            const std::uint32_t want = std::bit_cast<std::uint32_t>(X87Times(value, factors[f]));
            const std::uint32_t got = std::bit_cast<std::uint32_t>(MultiplyExtended(value, exact[f]));
            // The counter advances only on a mismatch. The first five are printed, the rest are
            // merely counted for the final check.
            if (want != got && ++mismatches <= 5)
                ADD_FAILURE() << std::hex << "input 0x" << bits << " factor " << f << ": x87 0x" << want << ", got 0x"
                              << got;
        }
    }
    EXPECT_EQ(mismatches, 0);
}
#endif

}  // namespace
}  // namespace morvane
