// Whole images of data versions 3.x, 4.x and 5.x, holding every module family
// and calculation block, converted by morvane-cli and compared byte for byte
// with the image the layout tables give.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/MigrationReference.h"
#include "support/MigrationTesting.h"
#include "support/RunCli.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

using namespace morvane::testing;

// Converts whole image files through the command line tool and compares every byte with a
// reference conversion. LayoutImage fills an image from one row of the layout table, ref::Convert
// computes the expected result, and RunCli converts the file in place before it is read back. A
// second test plants a value that cannot be converted and expects an error exit with the file
// unchanged.
struct Layout {
    std::uint8_t modules[3];
    std::uint8_t calcs[2];
    const char* what;
};
// Every family across the three slots, and every calculation block in both calculation slots.
constexpr Layout kLayouts[] = {
    {{8, 16, 32}, {129, 131}, "PH -852, COND, OXY -892; calc 129, 131"},
    {{40, 24, 128}, {131, 129}, "CO2, CONDI, OUT; calc 131, 129"},
    {{112, 49, 152}, {130, 128}, "PHU, OXY -899, PID; calc 130, 128"},
    {{33, 104, 200}, {0, 5}, "OXY -894, PH -858, COMPA; no calc, unknown calc"},
    {{9, 10, 0}, {129, 130}, "PH -854, PH -856, BASE; calc 129, 130"},
};

// Scrambling comes first because the later writes fix the bytes that matter, and the checksum
// comes last because any write after it would leave it stale.
DataImage LayoutImage(const Layout& layout, char major, char minor, std::uint32_t seed) {
    DataImage image;
    Scramble(image, seed);
    image.SetU8(block::kMajorDigit, static_cast<std::uint8_t>(major));
    image.SetU8(block::kMinorDigit, static_cast<std::uint8_t>(minor));
    // The seed runs on over five layouts per version, so a given layout alternates between the two
    // kinds from one version to the next: the first gets seeds 1, 6, 11 and 16.
    image.SetU8(block::kKindByte, seed % 2 ? kKindBackup : kKindParameterSet);
    for (int slot = 0; slot < block::kModuleSlots; ++slot) {
        FitModule(image, slot, layout.modules[slot], 1000 + slot);
        const std::size_t lower = ref::Lower(slot), upper = ref::Upper(slot);
        // Conditions that differ from slot to slot and between the copies.
        image.SetU8(lower + 0x3A, static_cast<std::uint8_t>(2 + slot));  // pH/CO2 S: 2, 3, 4
        // With the copies disagreeing, a result based on this copy's condition can be told from
        // one based on the lower copy's.
        image.SetU8(upper + 0x3A, 9);
        image.SetF32(lower + 0x3B, 5.5f);
        image.SetF32(lower + 0x3F, 50.0f);
        // -0.0 compares equal to zero but has its sign bit set, so a test on the value and a test
        // on the bits part ways here.
        image.SetF32(lower + 0x44, slot == 1 ? -0.0f : 25.0f);
        image.SetU8(lower + 0x17, static_cast<std::uint8_t>(slot == 0 ? 4 : slot));  // oxygen S: 4, 1, 2
        image.SetU8(upper + 0x17, 4);
        image.SetF32(lower + 0x37, slot == 2 ? 675.0f : -675.0f);
        image.SetF32(lower + 0x46, slot == 0 ? 0.0f : 1.5f);
        image.SetU8(lower + 0x27, 7);  // OUT choices
        image.SetU8(upper + 0x9F, 3);
    }
    for (int slot = 0; slot < block::kCalcSlots; ++slot) FitCalc(image, slot, layout.calcs[slot]);
    // These bytes make two masks collide: 3, 3 and 4 give 02 04 00 00 at stage 0x40, with the mask
    // of 0x0045 dropped.
    image.SetU8(0x0063, 3);  // selection bytes
    image.SetU8(0x0045, 3);
    image.SetU8(0x0044, 4);
    // At stage 0x40 the 0 is replaced by 2, while the 3 below is kept.
    image.SetU8(0x0160, 0);  // general record choices
    image.SetU8(0x21D8, 3);
    StoreChecksum(image);
    return image;
}

TEST(MigrationImages, ConvertToTheBytesOfTheLayoutTables) {
    struct Version {
        char major, minor;
    };
    // 3.2 passes through all three stages, 4.5 and 4.0 through 0x50 and 0x60, and 5.1 through 0x60
    // alone.
    const Version versions[] = {{'3', '2'}, {'4', '5'}, {'5', '1'}, {'4', '0'}};
    TempDir dir;
    std::uint32_t seed = 1;
    for (const Version& v : versions) {
        for (const Layout& layout : kLayouts) {
            const DataImage image = LayoutImage(layout, v.major, v.minor, seed++);
            const DataImage expected = ref::Convert(image);
            const auto file = dir / ("image" + std::to_string(seed) + ".par");
            WriteImage(file, image);
            const CliResult run = RunCli("convert " + Quote(file.string()), dir.path());
            ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
            const std::vector<std::uint8_t> bytes = ReadBytes(file);
            // Stops the test before the copy below, which would run past the image's storage if
            // the file had grown.
            ASSERT_EQ(bytes.size(), kImageSize);
            DataImage converted;
            std::copy(bytes.begin(), bytes.end(), converted.bytes().begin());
            std::ostringstream where;
            // Lists differing offsets for the failure message and stops once the text reaches 200
            // characters, so a badly wrong image does not flood the log.
            for (std::size_t at = 0; at < kImageSize && where.tellp() < 200; ++at)
                if (converted.U8(at) != expected.U8(at)) where << std::hex << " 0x" << at;
            EXPECT_EQ(converted, expected) << v.major << "." << v.minor << " " << layout.what << ": differs at" << where.str();
            // Packs the digits as the version code: '4' and '5' have low nibbles 4 and 5, giving
            // 0x45.
            const std::uint8_t version = static_cast<std::uint8_t>(((v.major & 0x0F) << 4) | (v.minor & 0x0F));
            EXPECT_TRUE(ChangedOnlyWithin(image, converted, WrittenRanges(SummarizeHeader(image), version)))
                << v.major << "." << v.minor << " " << layout.what;
        }
    }
}

TEST(MigrationImages, AValueTheConversionCannotCarryLeavesTheFileAsItWas) {
    TempDir dir;
    DataImage image = LayoutImage(kLayouts[1], '5', '0', 99);  // CO2 in slot 0 with S = 2
    image.SetU32(ref::Lower(0) + 0x3F, 0x7FC00000);            // B is NaN
    // The checksum is stored again after the NaN is planted, so that it matches the contents and
    // the value itself is what stops the conversion.
    StoreChecksum(image);
    const auto file = dir / "BACKUP01.PAR";
    WriteImage(file, image);
    const CliResult run = RunCli("convert " + Quote(file.string()), dir.path());
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("Fehler bei der Konvertierung in " + file.string()), std::string::npos) << run.out;
    const std::vector<std::uint8_t> bytes = ReadBytes(file);
    // Both ends of both ranges are passed, so a file of another length also counts as changed.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image.bytes().begin(), image.bytes().end()));
}

}  // namespace
}  // namespace morvane
