/*
 * Finds field changes by converting content in memory, so no data file is written. A kept original
 * must pass two checks, its own hash before the conversion and the hash of the converted image
 * after it; failing either leaves a text in `trouble` and no changes. A file on disk has no record
 * to match, so what was read is compared directly.
 */
#include "runs/RunChanges.h"

#include <optional>

#include "platform/Files.h"
#include "platform/Hash.h"
#include "platform/PathText.h"
#include "runs/KeptOriginal.h"
#include "texts/ChangesTexts.h"

namespace morvane {

FileChanges ChangesOfKeptFile(const HistoryPlace& place, const RunRecord& run, const KeptFile& file,
                              Language language) {
    FileChanges result;
    const auto original = ReadKeptOriginal(place, run, file);
    if (!original) {
        result.trouble = ChangesTexte(ChangesText::CopyDamaged, language);
        return result;
    }
    ContentChanges found = ChangesOfContent({*original}, language);
    // The record's hash says what the run wrote: a conversion by another
    // version of the program is not passed off as this one's.
    if (found.treated.outcome != FileOutcome::WouldConvert ||
        Sha256Hex(found.treated.image.bytes()) != file.sha256Written) {
        result.trouble = ChangesTexte(ChangesText::WrittenDiffers, language);
        return result;
    }
    result.changes = std::move(found.changes);
    return result;
}

ContentChanges ChangesOfFileOnDisk(const std::filesystem::path& path, Language language) {
    std::vector<std::uint8_t> bytes(kImageSize);
    const std::optional<ReadOutcome> read = ReadExclusive(path, bytes);
    if (!read) {
        ContentChanges none{};
        none.treated.outcome = FileOutcome::CannotOpen;
        return none;
    }
    // Only the bytes read are passed on, so a short file is not judged with the buffer's trailing
    // zeros.
    return ChangesOfContent({std::span(bytes.data(), read->bytes), read->readError}, language);
}

std::string RunIdOfCopy(const std::filesystem::path& historyCopy) {
    if (historyCopy.empty()) return {};
    // The run's folder bears its id, so root/R7/copy gives R7.
    return PathText(historyCopy.parent_path().filename());
}

}  // namespace morvane
