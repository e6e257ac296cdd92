/*
 * Pins the checksum to known values, then checks how an image stores it and how its fields are
 * read. The table and the published check value fix the algorithm itself, so the comparison of Crc
 * with CrcBytewise cannot pass on a shared error there. The image tests build on that with byte
 * offsets written out by hand.
 */
#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

#include "image/Crc16.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

TEST(Crc16, TableFollowsFromThePolynomial) {
    EXPECT_EQ(kCrcTable[0], 0x0000);
    EXPECT_EQ(kCrcTable[1], 0x1189);
    // Index 128 has only its top bit set: seven shifts bring it down to 1, and the eighth shifts
    // it out and leaves the reflected polynomial 0x8408.
    EXPECT_EQ(kCrcTable[128], 0x8408);
    EXPECT_EQ(kCrcTable[255], 0x0F78);
}

TEST(Crc16, KermitCheckValue) {
    constexpr std::string_view digits = "123456789";
    std::vector<std::uint8_t> bytes(digits.begin(), digits.end());
    EXPECT_EQ(CrcBytewise(bytes), 0x2189);
    EXPECT_EQ(Crc(bytes), 0x2189);
    // Carrying the result from byte to byte must equal one call over the whole run.
    std::uint16_t crc = 0;
    for (auto b : bytes) crc = CrcUpdate(b, crc);
    EXPECT_EQ(crc, 0x2189);
}

TEST(Crc16, FastFormMatchesBytewiseForAnyLengthAndStart) {
    std::mt19937 random(7);
    std::vector<std::uint8_t> buffer(kImageSize + 17);
    for (auto& b : buffer) b = static_cast<std::uint8_t>(random());
    for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 63u, 4096u, 16382u, 16384u, 16401u}) {
        const auto start = static_cast<std::uint16_t>(random());
        // The offset is 0 to 4, so the cap at size - 5 keeps the part inside the buffer: 16401
        // becomes 16396 bytes from offset 1.
        std::span<const std::uint8_t> part(buffer.data() + (length % 5), std::min(length, buffer.size() - 5));
        EXPECT_EQ(Crc(part, start), CrcBytewise(part, start)) << "length " << length;
    }
}

TEST(Crc16, ImageChecksumCoversBytesFromTwoOnAndIsStoredLowByteFirst) {
    DataImage image;
    EXPECT_EQ(ImageChecksum(image), 0);  // zeros from initial value 0
    // 0x3FFF is the last byte of the image, so the range has to reach its very end.
    image.SetU8(0x3FFF, 0x5A);
    const std::uint16_t crc = ImageChecksum(image);
    image.SetU16(block::kChecksum, 0xFFFF);  // the stored value is not part of it
    EXPECT_EQ(ImageChecksum(image), crc);
    StoreChecksum(image);
    EXPECT_EQ(image.U8(0), crc & 0xFF);
    EXPECT_EQ(image.U8(1), crc >> 8);
    EXPECT_EQ(StoredChecksum(image), crc);
}

TEST(DataImage, LittleEndianAccessorsAndVersionCode) {
    DataImage image;
    image.SetU32(0x10, 0x11223344);
    EXPECT_EQ(image.U8(0x10), 0x44);
    EXPECT_EQ(image.U8(0x13), 0x11);
    // Memory from 0x10 holds 44 33 22 11, so the unaligned read at 0x11 takes 33 as low byte and
    // 22 as high.
    EXPECT_EQ(image.U16(0x11), 0x2233);
    image.SetF32(0x20, 59.2f);
    EXPECT_EQ(image.U32(0x20), 0x426CCCCDu);
    image.SetI32(0x30, -1);
    EXPECT_EQ(image.U32(0x30), 0xFFFFFFFFu);
    // Four bytes from here would end one past the image; the last valid offset is kImageSize - 4.
    EXPECT_THROW(image.U32(kImageSize - 3), std::out_of_range);

    // Each digit gives only its low four bits: 0x46 and 0x41 yield 6 and 1, hence 0x61, where
    // subtracting '0' would give 0x71.
    const std::pair<std::array<std::uint8_t, 2>, std::uint8_t> versions[] = {
        {{'6', '0'}, 0x60}, {{'5', '1'}, 0x51}, {{'3', '0'}, 0x30}, {{0, 0}, 0x00},
        {{'4', '2'}, 0x42}, {{0x46, 0x41}, 0x61}, {{'4', '7'}, 0x47}};
    for (const auto& [digits, code] : versions) {
        image.SetU8(block::kMajorDigit, digits[0]);
        image.SetU8(block::kMinorDigit, digits[1]);
        EXPECT_EQ(VersionCodeOf(image), code) << int(digits[0]) << "," << int(digits[1]);
    }
}

}  // namespace
}  // namespace morvane
