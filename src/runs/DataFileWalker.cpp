#include "runs/DataFileWalker.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

#include "platform/Files.h"
#include "runs/Runs.h"

namespace morvane {
namespace fs = std::filesystem;

namespace {

std::string Lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

bool IsDataFileName(const fs::path& name) {
    const std::string text = Lowered(PathText(name.filename()));
    if (text.starts_with(".") && text.find(kTemporaryMarker) != std::string::npos) return false;
    return text.size() > 4 && (text.ends_with(".par") || text.ends_with(".set"));
}

bool DataFileWalker::Skipped(const fs::path& folder) const {
    if (skip_.empty()) return false;
    std::error_code ec;
    return fs::equivalent(folder, skip_, ec) && !ec;
}

// True when a data file was found below the folder.
bool DataFileWalker::WalkFolder(const fs::path& folder, const fs::path& relative, const FileFn& onFile,
                                const ProblemFn& onProblem) const {
    std::vector<fs::path> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename());
    if (ec) {
        onProblem(PathProblem::FolderUnreadable, folder);
        return false;
    }
    std::sort(names.begin(), names.end());
    bool found = false;
    for (const fs::path& name : names) {
        const fs::path path = folder / name;
        const fs::file_status own = fs::symlink_status(path, ec);
        if (fs::is_directory(own)) {
            if (!Skipped(path)) found = WalkFolder(path, relative / name, onFile, onProblem) || found;
        } else if (IsDataFileName(name) && fs::is_regular_file(fs::status(path, ec))) {
            found = true;
            onFile(FoundFile{path, relative / name});
        }
    }
    return found;
}

void DataFileWalker::Walk(const std::vector<fs::path>& paths, const FileFn& onFile, const ProblemFn& onProblem) const {
    for (const fs::path& path : paths) {
        std::error_code ec;
        const fs::file_status st = fs::status(path, ec);
        if (!fs::exists(st)) {
            onProblem(PathProblem::NotFound, path);
        } else if (fs::is_directory(st)) {
            if (!WalkFolder(path, {}, onFile, onProblem)) onProblem(PathProblem::NoDataFiles, path);
        } else {
            onFile(FoundFile{path, path.filename()});
        }
    }
}

std::size_t DataFileWalker::Count(const std::vector<fs::path>& paths) const {
    std::size_t count = 0;
    Walk(
        paths, [&](FoundFile&&) { ++count; }, [](PathProblem, const fs::path&) {});
    return count;
}

}  // namespace morvane
