#pragma once

// The changes of the files of a run, where the command line, the Changes
// window and the service record find them: for a file of a run kept in the
// history, from the kept original to what the run wrote; for a file on disk,
// what a conversion would change now.
#include <filesystem>
#include <string>
#include <vector>

#include "runs/Changes.h"
#include "runs/HistoryRecord.h"
#include "runs/HistoryUndo.h"

namespace morvane {

struct FileChanges {
    // Why there are no changes to show, in words (the copy is gone, the run
    // wrote other bytes, the file is defective or current); empty when there are.
    std::string trouble;
    std::vector<FieldChange> changes;
};

// What run `run` changed in `file`: the original the history keeps, converted
// in memory, must be what the record says the run wrote.
FileChanges ChangesOfKeptFile(const HistoryPlace& place, const RunRecord& run, const KeptFile& file, Language language);

// What a conversion would change in the file `path` names now (read, never written).
ContentChanges ChangesOfFileOnDisk(const std::filesystem::path& path, Language language);

// The run of the history whose originals lie in `historyCopy`'s folder (a
// file's FileFacts::historyCopy); empty when there is none.
std::string RunIdOfCopy(const std::filesystem::path& historyCopy);

}  // namespace morvane
