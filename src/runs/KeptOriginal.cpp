/*
 * Reads one original out of a run's folder and hands it over only if its length and SHA-256 agree
 * with the record.
 */
#include "runs/KeptOriginal.h"

#include <chrono>

#include "platform/Files.h"
#include "platform/Hash.h"
#include "platform/PathText.h"

namespace morvane {

std::optional<std::vector<std::uint8_t>> ReadKeptOriginal(const HistoryPlace& place, const RunRecord& run,
                                                          const KeptFile& file, std::uintmax_t most) {
    // The recorded size is compared with `most` before it sizes the buffer below.
    if (place.root.empty() || run.Damaged() || file.size > most) return std::nullopt;
    FileError error;
    // A reader does not wait: an undo holding the copy is not kept waiting either.
    HeldFile copy = HeldFile::Open(place.root / PathFromText(run.id) / PathFromText(file.copy), error,
                                   std::chrono::milliseconds{0});
    if (!copy.IsOpen()) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size));
    const ReadOutcome read = copy.ReadAt(file.offset, bytes);
    // A copy that ends early is refused: with offset 100 and size 50, a file of 120 bytes yields
    // only 20.
    if (read.readError || read.bytes != bytes.size()) return std::nullopt;
    if (Sha256Hex(bytes) != file.sha256Before) return std::nullopt;
    return bytes;
}

}  // namespace morvane
