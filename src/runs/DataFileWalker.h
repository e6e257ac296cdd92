#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

namespace morvane {

// A data file found for a batch, with the name it keeps below a backup folder:
// its path below the folder it was found in, or its own name when it was given.
struct FoundFile {
    std::filesystem::path path;
    std::filesystem::path relative;
};

enum class PathProblem { NotFound, NoDataFiles, FolderUnreadable };

// *.par and *.set whatever the case, but not the temporary file of a save.
bool IsDataFileName(const std::filesystem::path& name);

// Finds the data files of the paths given, in a stable order: the paths in
// the order given; a file given is taken whatever its name; a folder is
// searched with its subfolders, the entries of each folder in name order.
// Folders reached through a link are not entered (a link may lead in a
// circle), nor the folder `skip` (the backup folder, whose copies must stay
// as they are). Nothing found is kept: each file is handed on as it is met.
class DataFileWalker {
public:
    using FileFn = std::function<void(FoundFile&&)>;
    using ProblemFn = std::function<void(PathProblem, const std::filesystem::path&)>;

    explicit DataFileWalker(std::filesystem::path skip = {}) : skip_(std::move(skip)) {}
    void Walk(const std::vector<std::filesystem::path>& paths, const FileFn& onFile, const ProblemFn& onProblem) const;
    std::size_t Count(const std::vector<std::filesystem::path>& paths) const;

private:
    bool WalkFolder(const std::filesystem::path& folder, const std::filesystem::path& relative, const FileFn& onFile,
                    const ProblemFn& onProblem) const;
    bool Skipped(const std::filesystem::path& folder) const;

    std::filesystem::path skip_;
};

}  // namespace morvane
