#include "runs/DataFileWalker.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <system_error>

#include "platform/Files.h"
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

namespace {

// A save's temporary file, or the name Windows gives an original for the
// moment of its replace: such names come and go while another Morvane
// converts the same folder, and are never data files.
bool IsSaveInProgressName(const fs::path& name) {
    const std::string text = Lowered(PathText(name.filename()));
    return text.starts_with('.') && text.find(kTemporaryMarker) != std::string::npos &&
           (text.ends_with(".tmp") || text.ends_with(".keep"));
}

}  // namespace

// True when a data file was found below the folder.
bool DataFileWalker::WalkFolder(const fs::path& folder, const fs::path& relative, const FileFn& onFile,
                                const ProblemFn& onProblem) const {
    std::vector<fs::path> names;
    std::string why;
    if (!ListFolder(folder, names, why)) {
        onProblem(PathProblem::FolderUnreadable, folder, EntryState{EntryState::Kind::Failed, why});
        return false;
    }
    std::sort(names.begin(), names.end());
    // Copies of originals kept by an earlier run stay as they are.
    if (HoldsBackupMarker(names)) {
        if (relative.empty()) onProblem(PathProblem::BackupFolder, folder, {});
        return relative.empty();
    }
    // The folder read again, once, when an entry it listed is not there: an
    // entry still listed is there and could not be examined (on Windows a path
    // too long for the call says "not found"), one no longer listed was removed.
    std::optional<std::vector<fs::path>> now;
    const auto stillListed = [&](const fs::path& name) {
        if (!now) {
            now.emplace();
            std::string ignored;
            if (!ListFolder(folder, *now, ignored)) return true;  // no telling: it is not taken as gone
            std::sort(now->begin(), now->end());
        }
        return std::binary_search(now->begin(), now->end(), name);
    };
    bool found = false;
    for (const fs::path& name : names) {
        if (Stopped()) return true;
        const fs::path path = folder / name;
        const EntryState own = examine_(path);
        if (own.kind == EntryState::Kind::NotThere && !stillListed(name)) {
            // Removed after the folder was read: said as that. Another
            // Morvane renaming its temporary file over a data file takes one
            // of its own names away, which is no loss.
            if (!IsSaveInProgressName(name)) onProblem(PathProblem::NotFound, path, {});
            continue;
        }
        if (own.kind == EntryState::Kind::NotThere || own.kind == EntryState::Kind::Failed) {
            // Whatever its name: a folder that cannot be examined may hold data files.
            onProblem(PathProblem::CannotExamine, path, own);
            continue;
        }
        if (own.kind == EntryState::Kind::Folder) {
            if (!Skipped(path)) found = WalkFolder(path, relative / name, onFile, onProblem) || found;
            continue;
        }
        if (!IsDataFileName(name)) continue;
        EntryState target = own;
        if (own.kind == EntryState::Kind::Link) {
            target = ExamineTarget(path);
            if (target.kind == EntryState::Kind::NotThere || target.kind == EntryState::Kind::Failed) {
                onProblem(PathProblem::CannotExamine, path, target);
                continue;
            }
            // A folder reached through a link is not entered, whatever its name.
            if (target.kind == EntryState::Kind::Folder) continue;
        }
        if (target.kind != EntryState::Kind::File) {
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
        const EntryState target = ExamineTarget(path);
        if (target.kind == EntryState::Kind::NotThere) {
            onProblem(PathProblem::NotFound, path, {});
        } else if (target.kind == EntryState::Kind::Failed) {
            onProblem(PathProblem::CannotExamine, path, target);
        } else if (WithinBackupFolder(path)) {
            onProblem(PathProblem::BackupFolder, path, {});
        } else if (target.kind == EntryState::Kind::Folder) {
            if (!WalkFolder(path, {}, onFile, onProblem)) onProblem(PathProblem::NoDataFiles, path, {});
        } else {
            onFile(FoundFile{path, path.filename()});
        }
    }
}

std::size_t DataFileWalker::Count(const std::vector<fs::path>& paths) const {
    std::size_t count = 0;
    Walk(
        paths, [&](FoundFile&&) { ++count; }, [](PathProblem, const fs::path&, const EntryState&) {});
    return count;
}

}  // namespace morvane
