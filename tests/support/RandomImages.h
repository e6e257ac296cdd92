#pragma once

// Random images for property tests and fuzz seeds: every data version the
// tool converts, odd version bytes, both kinds, and any module mix.
#include <cstdint>
#include <iterator>
#include <random>

#include "image/Crc16.h"
#include "image/DataImage.h"

namespace morvane::testing {

// The module codes and calc codes the instrument writes.
inline constexpr std::uint8_t kKnownModuleCodes[] = {0,  1,  2,  8,   9,   10,  16,  24,  32, 33,
                                                     34, 40, 48, 49, 104, 112, 128, 152, 200};
inline constexpr std::uint8_t kKnownCalcCodes[] = {0, 128, 129, 130, 131};

template <std::size_t N>
std::uint8_t PickFrom(std::mt19937& random, const std::uint8_t (&codes)[N], int oddOneIn) {
    if (random() % oddOneIn == 0) return static_cast<std::uint8_t>(random());
    return codes[random() % N];
}

// A sealed image with a checksum that holds. Its body is all zero, sparse
// random bytes or random throughout; its version is 3.x, 4.x or 5.x, or now
// and then any two bytes (so also 6.0 and beyond); its kind 'B' or 'P'.
inline DataImage RandomImage(std::mt19937& random) {
    DataImage image;
    switch (random() % 3) {
        case 0: break;
        case 1:
            for (int i = 0; i < 200; ++i) image.SetU8(random() % kImageSize, static_cast<std::uint8_t>(random()));
            break;
        default:
            for (auto& b : image.bytes()) b = static_cast<std::uint8_t>(random());
    }
    if (random() % 8 == 0) {
        image.SetU8(block::kMajorDigit, static_cast<std::uint8_t>(random()));
        image.SetU8(block::kMinorDigit, static_cast<std::uint8_t>(random()));
    } else {
        image.SetU8(block::kMajorDigit, static_cast<std::uint8_t>('3' + random() % 3));
        image.SetU8(block::kMinorDigit, static_cast<std::uint8_t>('0' + random() % 10));
    }
    image.SetU8(block::kKindByte, random() % 2 ? kKindBackup : kKindParameterSet);
    for (int slot = 0; slot < block::kModuleSlots; ++slot)
        image.SetU8(block::ModuleCodeAt(slot), PickFrom(random, kKnownModuleCodes, 16));
    for (int slot = 0; slot < block::kCalcSlots; ++slot)
        image.SetU8(block::CalcCodeAt(slot), PickFrom(random, kKnownCalcCodes, 16));
    StoreChecksum(image);
    return image;
}

}  // namespace morvane::testing
