#include "runs/DataFileWalker.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

#include "platform/PathText.h"
#include "runs/FileTreatment.h"

namespace morvane {
namespace fs = std::filesystem;

namespace {

std::string Lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

bool IsDataFileName(const fs::path& name) {
    // A save's temporary file ends in ".tmp", so it never passes; any other
    // name, however it looks (".draft.morvane-x.set"), is a data file.
    const std::string text = Lowered(PathText(name.filename()));
    return text.size() > 4 && (text.ends_with(".par") || text.ends_with(".set"));
}

bool DataFileWalker::Skipped(const fs::path& folder) const {
    if (skip_.empty()) return false;
    std::error_code ec;
    return fs::equivalent(folder, skip_, ec) && !ec;
}

namespace {

bool HoldsBackupMarker(const std::vector<fs::path>& names) {
    return std::binary_search(names.begin(), names.end(), fs::path(kBackupFolderMarker));
}

}  // namespace

bool WithinBackupFolder(const fs::path& path) {
    std::error_code ec;
    fs::path folder = fs::weakly_canonical(path, ec);
    if (ec) return false;
    for (;;) {
        if (fs::exists(folder / kBackupFolderMarker, ec)) return true;
        const fs::path parent = folder.parent_path();
        if (parent == folder || parent.empty()) return false;
        folder = parent;
    }
}

// True when a data file was found below the folder.
bool DataFileWalker::WalkFolder(const fs::path& folder, const fs::path& relative, const FileFn& onFile,
                                const ProblemFn& onProblem) const {
    std::vector<fs::path> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename());
    if (ec) {
        onProblem(PathProblem::FolderUnreadable, folder, ec.message());
        return false;
    }
    std::sort(names.begin(), names.end());
    // Copies of originals kept by an earlier run stay as they are.
    if (HoldsBackupMarker(names)) {
        if (relative.empty()) onProblem(PathProblem::BackupFolder, folder, {});
        return relative.empty();
    }
    bool found = false;
    for (const fs::path& name : names) {
        if (Stopped()) return true;
        const fs::path path = folder / name;
        const fs::file_status own = fs::symlink_status(path, ec);
        if (ec) {
            // Another program (a second Morvane renaming its temporary file
            // over a data file, say) may take an entry away after the folder
            // was read. Only a data file that went is worth a word; anything
            // else gone was never going to be converted.
            if (ec == std::errc::no_such_file_or_directory) {
                if (IsDataFileName(name)) onProblem(PathProblem::NotFound, path, {});
                continue;
            }
            onProblem(PathProblem::CannotExamine, path, ec.message());
            continue;
        }
        if (fs::is_directory(own)) {
            if (!Skipped(path)) found = WalkFolder(path, relative / name, onFile, onProblem) || found;
            continue;
        }
        if (!IsDataFileName(name)) continue;
        fs::file_status target = own;
        if (fs::is_symlink(own)) {
            target = fs::status(path, ec);
            if (ec) {
                onProblem(PathProblem::CannotExamine, path, ec.message());
                continue;
            }
            // A folder reached through a link is not entered, whatever its name.
            if (fs::is_directory(target)) continue;
        }
        if (!fs::is_regular_file(target)) {
            onProblem(PathProblem::NotRegularFile, path, {});
            continue;
        }
        found = true;
        onFile(FoundFile{path, relative / name});
    }
    return found;
}

void DataFileWalker::Walk(const std::vector<fs::path>& paths, const FileFn& onFile, const ProblemFn& onProblem) const {
    for (const fs::path& path : paths) {
        if (Stopped()) return;
        std::error_code ec;
        const fs::file_status st = fs::status(path, ec);
        if (!fs::exists(st)) {
            if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
                onProblem(PathProblem::CannotExamine, path, ec.message());
            else
                onProblem(PathProblem::NotFound, path, {});
        } else if (WithinBackupFolder(path)) {
            onProblem(PathProblem::BackupFolder, path, {});
        } else if (fs::is_directory(st)) {
            if (!WalkFolder(path, {}, onFile, onProblem)) onProblem(PathProblem::NoDataFiles, path, {});
        } else {
            onFile(FoundFile{path, path.filename()});
        }
    }
}

std::size_t DataFileWalker::Count(const std::vector<fs::path>& paths) const {
    std::size_t count = 0;
    Walk(
        paths, [&](FoundFile&&) { ++count; }, [](PathProblem, const fs::path&, const std::string&) {});
    return count;
}

}  // namespace morvane
