/*
 * Compares the faster checksum routines with CrcBytewise, which serves as the reference on seeded
 * random data. One test walks through the forms by name with CrcIn, skipping those the processor
 * cannot run; the other checks that the Crc entry point gives the same values. Fixed seeds make a
 * failure repeatable.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "image/Crc16.h"
#include "image/DataImage.h"

namespace morvane {
namespace {

// Every form of the checksum against the byte-at-a-time definition: every
// length up to a few folds, lengths around the image's, any start in memory
// and any starting value.
TEST(CrcForms, EachFormMatchesTheBytewiseDefinition) {
    std::mt19937 random(2024);
    // The 64 spare bytes leave room for the largest offset, 63, in front of the longest part, 3 *
    // kImageSize.
    std::vector<std::uint8_t> buffer(3 * kImageSize + 64);
    for (auto& b : buffer) b = static_cast<std::uint8_t>(random());
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 1100; ++n) lengths.push_back(n);
    for (std::size_t n : {kImageSize - 2, kImageSize - 1, kImageSize, kImageSize + 1, 2 * kImageSize + 37,
                          3 * kImageSize})
        lengths.push_back(n);

    for (CrcForm form : {CrcForm::Sliced, CrcForm::Fold128, CrcForm::Fold256, CrcForm::Fold512}) {
        if (!CrcFormAvailable(form)) {
            std::cout << "form " << static_cast<int>(form) << " not run by this processor\n";
            continue;
        }
        int mismatches = 0;
        for (std::size_t n : lengths) {
            const std::size_t offset = random() % 64;
            const auto start = static_cast<std::uint16_t>(random());
            const std::span<const std::uint8_t> part(buffer.data() + offset, n);
            const std::uint16_t expected = CrcBytewise(part, start);
            // Both checks share the counter, and && raises it only on a mismatch, so a broken form
            // reports five failures at most instead of thousands.
            if (CrcIn(form, part, start) != expected && ++mismatches <= 5)
                ADD_FAILURE() << "form " << static_cast<int>(form) << ", length " << n << ", offset " << offset
                              << ", start " << start;
            if (CrcIn(form, part, 0) != CrcBytewise(part, 0) && ++mismatches <= 5)
                ADD_FAILURE() << "form " << static_cast<int>(form) << ", length " << n << ", start 0";
        }
        // All-ones and all-zero runs, where a wrong constant would still cancel out rarely.
        for (std::uint8_t fill : {0x00, 0xFF}) {
            // The start 0xFFFF matters for the zero run: from 0, zeros leave the checksum at 0.
            const std::vector<std::uint8_t> flat(kImageSize, fill);
            EXPECT_EQ(CrcIn(form, flat, 0xFFFF), CrcBytewise(flat, 0xFFFF)) << int(fill);
        }
    }
}

TEST(CrcForms, CrcTakesTheWidestAndAgreesWithIt) {
    // The length is that of an image without its two stored checksum bytes.
    std::vector<std::uint8_t> bytes(kImageSize - 2);
    std::mt19937 random(5);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    EXPECT_EQ(Crc(bytes), CrcBytewise(bytes));
    EXPECT_EQ(Crc(bytes, 0x1234), CrcBytewise(bytes, 0x1234));
}

}  // namespace
}  // namespace morvane
