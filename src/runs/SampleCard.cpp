/*
 * Builds a fixed set of six card files in memory and writes them below a folder. The table kCard
 * describes the files, SampleCardFiles turns each row into a DataImage with its checksum, and
 * WriteSampleCard checks all the target paths before it creates the first file. Both of its loops
 * get their paths from SampleCardPath, so what is checked is what is written.
 */
#include "runs/SampleCard.h"

#include <system_error>

#include "texts/BatchTexts.h"
#include "platform/Files.h"
#include "runs/Runs.h"
#include "image/Crc16.h"

namespace morvane {
namespace fs = std::filesystem;

namespace {

// Module codes of the table, one of each family at least.
namespace code {
constexpr std::uint8_t kBase742 = 0, kPh852 = 8, kPh854 = 9, kPh856 = 10, kCond872 = 16, kCondi882 = 24;
constexpr std::uint8_t kOxy892 = 32, kOxy894 = 33, kOxy896 = 34, kCo2974 = 40, kOxy898 = 48, kOxy899 = 49;
constexpr std::uint8_t kPh858 = 104, kPhu947 = 112, kOut784 = 128, kPid958 = 152, kCompa792 = 200;
// Numbered apart from the module codes: 128 is kCalcPh in a calculation slot but kOut784 in a
// module slot.
constexpr std::uint8_t kCalcPh = 128, kCalcCond = 129, kCalcOxy = 130, kCalcCo2 = 131, kNoCalc = 0;
}  // namespace code

// One row of the table. The version digits are characters, stored as their codes. A slot left out
// of a row's lists would become 0, which is kBase742 for a module and kNoCalc for a calculation.
struct CardFileSpec {
    std::string_view relative;
    char major, minor;
    std::uint8_t kind;
    std::int32_t frontSerial;
    std::uint8_t modules[block::kModuleSlots];
    std::uint8_t calcs[block::kCalcSlots];
    bool brokenChecksum;
};

constexpr CardFileSpec kCard[] = {
    {"BACKUP/BACKUP01.PAR", '3', '2', kKindBackup, 3100417, {code::kPh852, code::kCond872, code::kOut784},
     {code::kCalcPh, code::kCalcCond}, false},
    {"PARASET/1.SET", '4', '1', kKindParameterSet, 3100417, {code::kPhu947, code::kCondi882, code::kPid958},
     {code::kCalcOxy, code::kCalcCo2}, false},
    {"PARASET/2.SET", '5', '1', kKindParameterSet, 3100417, {code::kCo2974, code::kOxy892, code::kCompa792},
     {code::kCalcCo2, code::kNoCalc}, false},
    {"PARASET/3.SET", '6', '0', kKindParameterSet, 3100417, {code::kBase742, code::kPh854, code::kOxy898},
     {code::kCalcPh, code::kNoCalc}, false},
    {"PARASET/4.SET", '5', '0', kKindParameterSet, 3100417, {code::kPh856, code::kOxy894, code::kOut784},
     {code::kCalcCond, code::kNoCalc}, true},
    {"PARASET/5.SET", '3', '0', kKindParameterSet, 3100417, {code::kPh858, code::kOxy896, code::kOxy899},
     {code::kCalcOxy, code::kCalcPh}, false},
};

}  // namespace

std::vector<SampleCardFile> SampleCardFiles() {
    std::vector<SampleCardFile> files;
    // Runs on across the files, so no module serial occurs twice on the card. Reordering the rows
    // of kCard changes the serials each file gets.
    std::int32_t moduleSerial = 2200101;
    for (const CardFileSpec& entry : kCard) {
        DataImage image;
        image.SetU8(block::kMajorDigit, static_cast<std::uint8_t>(entry.major));
        image.SetU8(block::kMinorDigit, static_cast<std::uint8_t>(entry.minor));
        image.SetU8(block::kKindByte, entry.kind);
        image.SetI32(block::kFrontSerial, entry.frontSerial);
        for (int slot = 0; slot < block::kModuleSlots; ++slot) {
            image.SetU8(block::ModuleCodeAt(slot), entry.modules[slot]);
            image.SetI32(block::ModuleSerialAt(slot), moduleSerial++);
        }
        for (int slot = 0; slot < block::kCalcSlots; ++slot) image.SetU8(block::CalcCodeAt(slot), entry.calcs[slot]);
        // Must follow the last field written, as the checksum is taken from the finished image.
        StoreChecksum(image);
        // As if a byte had changed after the instrument wrote the file.
        if (entry.brokenChecksum) image.SetU16(block::kChecksum, static_cast<std::uint16_t>(StoredChecksum(image) ^ 0x5A5A));
        files.push_back({entry.relative, image});
    }
    return files;
}

fs::path SampleCardPath(const fs::path& root, std::string_view relative) {
    return (root / PathFromText(relative)).make_preferred();
}

bool WriteSampleCard(const fs::path& root, Language language, std::string& message) {
    const std::vector<SampleCardFile> files = SampleCardFiles();
    std::error_code ec;
    for (const auto& file : files) {
        const fs::path path = SampleCardPath(root, file.relative);
        // symlink_status does not follow links, so a link whose target is gone also counts as an
        // existing file. This loop ends before anything is created, so a refusal here leaves the
        // folder untouched.
        if (fs::exists(fs::symlink_status(path, ec))) {
            message = std::string(BatchTexte(BatchText::SampleCardExists, language)) + PathText(path);
            return false;
        }
    }
    for (const auto& file : files) {
        const fs::path path = SampleCardPath(root, file.relative);
        // The error code is not looked at here: a folder that could not be made shows up when the
        // file in it cannot be created.
        fs::create_directories(path.parent_path(), ec);
        const NewFileResult written = CreateNewFile(path, file.image.bytes());
        if (written != NewFileResult::Created) {
            // Exists is still possible after the first loop, when another program creates the file
            // in between. The message then matches the one given there.
            message = std::string(BatchTexte(written == NewFileResult::Exists ? BatchText::SampleCardExists
                                                                              : BatchText::SampleCardFailed,
                                             language)) +
                      PathText(path);
            return false;
        }
    }
    return true;
}

}  // namespace morvane
