#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Folders.h"

namespace morvane {

// A data file found for a batch, with the name it keeps below a backup folder:
// its path below the folder it was found in, or its own name when it was given.
struct FoundFile {
    std::filesystem::path path;
    std::filesystem::path relative;
};

enum class PathProblem {
    NotFound,
    NoDataFiles,
    FolderUnreadable,
    NotRegularFile,  // a data-file name on a FIFO, socket or device
    CannotExamine,   // a dangling link, a link loop, a name too long, a folder that cannot be entered...
    BackupFolder,    // a folder given that holds copies of originals
};

// *.par and *.set whatever the case, whatever else the name holds (a save's
// temporary files end in .tmp and are never data files).
bool IsDataFileName(const std::filesystem::path& name);

// True for a path at or below a folder that holds copies of originals: the
// mark is in that folder's root only, and a subfolder or a file of it given
// by itself holds copies all the same.
bool WithinBackupFolder(const std::filesystem::path& path);

// Finds the data files of the paths given, in a stable order: the paths in
// the order given; a file given is taken whatever its name; a folder is
// searched with its subfolders, the entries of each folder in name order.
// Folders reached through a link are not entered (a link may lead in a
// circle), nor the folder `skip` (the backup folder, whose copies must stay
// as they are), nor any folder marked as one that holds copies of originals.
// An entry that a folder lists but that cannot then be examined or entered
// is a problem, whatever its name, never skipped in silence; so is one removed
// in between (but for the temporary files of another Morvane's saves).
// Nothing found is kept: each file is handed on as it is met.
class DataFileWalker {
public:
    using FileFn = std::function<void(FoundFile&&)>;
    // The problem, the path it is about and, where the system said, why.
    using ProblemFn = std::function<void(PathProblem, const std::filesystem::path&, const EntryState&)>;
    using StopFn = std::function<bool()>;
    // How an entry a folder lists is examined; tests pass one that fails
    // where the system rarely does.
    using ExamineFn = std::function<EntryState(const std::filesystem::path&)>;

    explicit DataFileWalker(std::filesystem::path skip = {}, StopFn stop = {}, ExamineFn examine = ExamineEntry)
        : skip_(std::move(skip)), stop_(std::move(stop)), examine_(std::move(examine)) {}
    void Walk(const std::vector<std::filesystem::path>& paths, const FileFn& onFile, const ProblemFn& onProblem) const;
    std::size_t Count(const std::vector<std::filesystem::path>& paths) const;

private:
    bool WalkFolder(const std::filesystem::path& folder, const std::filesystem::path& relative, const FileFn& onFile,
                    const ProblemFn& onProblem) const;
    bool Skipped(const std::filesystem::path& folder) const;
    bool Stopped() const { return stop_ && stop_(); }

    std::filesystem::path skip_;
    StopFn stop_;
    ExamineFn examine_;
};

}  // namespace morvane
